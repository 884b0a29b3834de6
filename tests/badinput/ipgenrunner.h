#pragma once

#include <QString>
#include <QStringList>

// One run of the real ipgen binary (IPGEN_EXE), offscreen, with a settings
// directory of its own.
struct IpgenResult {
    int exitCode = -1;
    bool finished = false; // false: it crashed or hung and was killed
    QString out;
    QString err;

    // Everything about the run, for a failed check.
    QByteArray describe() const;
};

// Runs ipgen with `args`. With `asOtherUser`, it runs as the unprivileged user
// "nobody" when this process is root (root may write anywhere), through
// setpriv; otherwise as this user.
IpgenResult runIpgen(const QStringList& args, bool asOtherUser = false);

// True when a run as another user is possible: not root, or root with setpriv.
bool canRunAsOtherUser();

// Empty when a run as another user can work in dir; otherwise why not. That
// user runs a copy of ipgen, its host library and the plug-ins in a directory
// that everyone may enter (the build tree may sit in a private one), and dir
// and every directory above it must let that user in.
QString otherUserProblem(const QString& dir);
