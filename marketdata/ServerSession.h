#pragma once

namespace zentor {

// The two switches of the connection to the vendor's server. The status tick works only while both
// are true.
struct ServerSessionFlags {
    bool ClockSet = false;       // the server clock was set from a server date (the server clock)
    bool ServerReached = false;  // the login reached the vendor's server (the login)
};

}  // namespace zentor
