// A shared library without the plug-in entry points.
extern "C" __attribute__((visibility("default"))) int fake_plugin_marker() { return 42; }
