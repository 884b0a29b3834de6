#pragma once

// Keys of the application's own settings (QSettings of "RSDP"/"ipgen"). Each
// value is read with a fallback: a missing or stale entry is ignored.
namespace IPGen::SettingsKey {

inline constexpr char lastCore[] = "lastCore";                 // identifier of the selected core
inline constexpr char lastDevice[] = "lastDevice";             // identifier of the chosen device
inline constexpr char instanceDir[] = "lastInstanceDirectory"; // where instances were last made
inline constexpr char projectDir[] = "lastProjectDirectory";   // where projects were last opened
inline constexpr char windowGeometry[] = "window/geometry";    // QWidget::saveGeometry()
inline constexpr char windowState[] = "window/state";          // QMainWindow::saveState(): the panes
inline constexpr char windowSplitter[] = "window/splitter";    // catalogue and editors
inline constexpr char recentInstances[] = "recentInstances";   // .ipc files, newest first

} // namespace IPGen::SettingsKey
