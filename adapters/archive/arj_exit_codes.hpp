#pragma once
// What arj's exit codes mean, alike when it tests, unpacks, packs or comments an archive.
#include "adapters/common/outcome.hpp"

namespace adapters {

inline constexpr ToolCode ARJ_EXIT_CODES[] = {
    {0, 0, Outcome::OK},           {1, 1, Outcome::WARNING},        {3, 4, Outcome::DAMAGED},
    {5, 5, Outcome::WRITE_FAILED}, {6, 6, Outcome::CANNOT_OPEN},    {8, 8, Outcome::NO_MEMORY},
    {9, 9, Outcome::DAMAGED},      {10, 10, Outcome::NO_MEMORY},    {11, 11, Outcome::INTERRUPTED},
};

}  // namespace adapters
