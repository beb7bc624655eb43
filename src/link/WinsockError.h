#pragma once
// Socket failures are reported with the standard Windows Sockets 1.1 error numbers and texts,
// whatever the platform, so that messages, logs and documentation read the same everywhere:
// "[10061] No server application running".
#include <QString>

// "[" + code + "] " + message; "Unknown error" for a code not in the table.
QString WinsockText(int code);
// The Windows Sockets code of the same meaning as a system errno value of a socket call.
int WinsockCodeFromErrno(int err);
// The same for a getaddrinfo() failure (EAI_*): 11001 host not found, and so on.
int WinsockCodeFromLookupError(int eaiCode);
