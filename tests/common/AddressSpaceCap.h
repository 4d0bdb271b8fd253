#pragma once
// A real cap on the process's address space, as `prlimit --as` sets one.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace testsupport {

// The address space the process has mapped, in bytes, as the cap counts it.
inline rlim_t mappedBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return rlim_t(std::atoll(line.c_str() + 7)) << 10;
    return 0;
}

// Lowers the soft cap on the address space to `bytes` until lift() or the
// end of its life; the hard cap stays, so the soft one goes back up.
// RLIM_INFINITY sets no cap.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(rlim_t bytes)
    {
        getrlimit(RLIMIT_AS, &m_old);
        if (bytes == RLIM_INFINITY)
            return;
        const rlimit cap {std::min(bytes, m_old.rlim_max), m_old.rlim_max};
        m_set = setrlimit(RLIMIT_AS, &cap) == 0;
    }
    ~AddressSpaceCap() { lift(); }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;
    void lift()
    {
        if (m_set)
            setrlimit(RLIMIT_AS, &m_old);
        m_set = false;
    }
    bool set() const { return m_set; }

private:
    rlimit m_old {};
    bool m_set = false;
};

} // namespace testsupport
