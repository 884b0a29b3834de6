// The baseline of bench_regenerate: the least a Qt Widgets process has to do
// to regenerate an instance. It starts a QApplication on the platform that
// ipgen's batch commands use (app/cli/batchrendering.cpp), reads the instance's
// configuration file and its memory initialization file, and writes the
// bytes that `ipgen regenerate` writes: configuration file, mod file, module,
// its data file and template, each whole through its own QSaveFile (one sync
// each).
//
//   bench_regenerate_minimal DIR NAME OUT_DIR
//
// reads DIR/NAME.ipc and DIR/NAME.mi, takes the bytes to write from the
// files that ipgen wrote in DIR, and writes OUT_DIR/NAME.ipc, .mod, .v,
// .v.memh and _tmp.v. Reading those bytes is work that ipgen does not do, so it can only
// make the baseline slower.

#include <QApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

bool read(const QString& path, QByteArray* content)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *content = f.readAll();
    return f.error() == QFile::NoError;
}

bool write(const QString& path, const QByteArray& content)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size() && f.commit();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "minimal;offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: bench_regenerate_minimal DIR NAME OUT_DIR\n");
        return 2;
    }
    const QString in = args.at(1) + QLatin1Char('/') + args.at(2);
    const QString out = args.at(3) + QLatin1Char('/') + args.at(2);

    QByteArray configuration, init, modFile, module, data, moduleTemplate;
    if (!read(in + QLatin1String(".ipc"), &configuration) || !read(in + QLatin1String(".mi"), &init)
        || !read(in + QLatin1String(".mod"), &modFile) || !read(in + QLatin1String(".v"), &module)
        || !read(in + QLatin1String(".v.memh"), &data)
        || !read(in + QLatin1String("_tmp.v"), &moduleTemplate)) {
        std::fprintf(stderr, "bench_regenerate_minimal: cannot read %s.*\n", qPrintable(in));
        return 1;
    }
    if (!write(out + QLatin1String(".ipc"), configuration)
        || !write(out + QLatin1String(".mod"), modFile)
        || !write(out + QLatin1String(".v"), module)
        || !write(out + QLatin1String(".v.memh"), data)
        || !write(out + QLatin1String("_tmp.v"), moduleTemplate)) {
        std::fprintf(stderr, "bench_regenerate_minimal: cannot write %s.*\n", qPrintable(out));
        return 1;
    }
    return 0;
}
