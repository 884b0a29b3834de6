// Holds the lock of a project file for a test: takes it as ipgen does
// (QLockFile beside the project), says "locked" on standard output, and frees
// it once a line arrives on standard input, or never, when it is killed.
#include <QCoreApplication>
#include <QLockFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lockholder PROJECT.lock\n");
        return 2;
    }
    QLockFile lock(QString::fromLocal8Bit(argv[1]));
    if (!lock.tryLock(0)) {
        std::fprintf(stderr, "lockholder: %s is taken\n", argv[1]);
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    lock.unlock();
    return 0;
}
