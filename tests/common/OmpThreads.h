#pragma once
// OpenMP's thread count for as long as this lives; the count from before comes
// back however the scope is left, an ASSERT's early return included, so no
// test leaves its count to the tests after it.
#include <omp.h>

namespace testsupport {

class OmpThreads {
public:
    explicit OmpThreads(int threads) : m_before(omp_get_max_threads()) { omp_set_num_threads(threads); }
    ~OmpThreads() { omp_set_num_threads(m_before); }
    OmpThreads(const OmpThreads&) = delete;
    OmpThreads& operator=(const OmpThreads&) = delete;

    void set(int threads) { omp_set_num_threads(threads); }

private:
    int m_before;
};

} // namespace testsupport
