/*
 * Returns the key by reference, using a static string for an empty handle.
 */
#include "platform/assets/AsyncOperationHandle.h"

namespace hs::assets {

const std::string& AsyncOperationHandle::Key() const {
    static const std::string none;
    return op_ ? op_->Key : none;
}

}  // namespace hs::assets
