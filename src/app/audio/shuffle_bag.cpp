/*
 * Seeds fresh engines from four random_device values and instantiates both extern bag types.
 */
#include "audio/shuffle_bag.h"

namespace pestrel {

RandomEngine freshRandomEngine() {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    return RandomEngine(seed);
}

template class ShuffleBag<int>;
template class ShuffleBag<std::string>;

}  // namespace pestrel
