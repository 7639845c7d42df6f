#include "matching/thread_buffers.h"

namespace matching {

void release_thread_buffers() {
    detail::release_search_scratch();
    detail::release_block_scratch();
    detail::release_fourier_storage();
}

}  // namespace matching
