/*
 * Numbers each temporary name from one shared generator, seeded once from std::random_device.
 */
#include "common/temporary_name.h"

#include <random>

std::string TemporaryNameIn(std::string_view directory)
{
    static std::mt19937_64 random{std::random_device{}()};
    return std::string(directory) + ".quorble-" + std::to_string(random()) + ".tmp";
}
