// Runs a libFuzzer-style target without libFuzzer: every file of the seed
// corpus, then seeded mutations of them (bit flips, cuts, insertions,
// splices) and plain random buffers. Usage: fuzz_<name> <corpus dir> [runs] [seed]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

// Defined by the target linked with this driver. Its result is ignored: a target reports a failure
// by ending the process.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Input = std::vector<std::uint8_t>;

// Works on a copy, so the corpus stays intact for later rounds. The corpus must not be empty,
// because the splice takes a remainder by its size; main checks this first.
Input Mutate(const Input& seed, const std::vector<Input>& corpus, std::mt19937_64& rng) {
    Input out = seed;
    int edits = 1 + static_cast<int>(rng() % 4);
    // One to four edits pile up on the same buffer. A cut may empty it, which is why later edits
    // check for that before dividing by its size.
    for (int e = 0; e < edits; ++e) {
        switch (rng() % 6) {
            case 0:
                if (!out.empty()) out[rng() % out.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                break;
            case 1:
                // The new length is between 0 and size - 1, so this always shortens.
                if (!out.empty()) out.resize(rng() % out.size());
                break;
            // An empty buffer gets its byte at position 0, so this edit can grow one from nothing.
            case 2: out.insert(out.begin() + static_cast<std::ptrdiff_t>(out.empty() ? 0 : rng() % out.size()),
                               static_cast<std::uint8_t>(rng())); break;
            case 3:
                if (!out.empty()) out[rng() % out.size()] = static_cast<std::uint8_t>(rng() % 2 ? 0xFF : 0);
                break;
            case 4: {
                const Input& other = corpus[rng() % corpus.size()];
                if (!other.empty()) {
                    // Appends the tail of a corpus entry, at least one byte long.
                    std::size_t from = rng() % other.size();
                    out.insert(out.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
                }
                break;
            }
            default:
                if (out.size() >= 4) {  // a length field set huge
                    // The start runs from 0 to size - 4, so a four-byte buffer is overwritten
                    // whole.
                    std::size_t at = rng() % (out.size() - 3);
                    for (int i = 0; i < 4; ++i) out[at + i] = 0xFF;
                }
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus dir> [runs] [seed]\n", argv[0]);
        return 2;
    }
    // Text that is not a number reads as 0, and then only the corpus runs.
    long runs = argc > 2 ? std::atol(argv[2]) : 20000;
    std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    std::vector<Input> corpus;
    std::error_code error;
    // With the error code, a directory that cannot be opened gives an empty range instead of an
    // exception, and the check after the loop reports it.
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], error)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (error || corpus.empty()) {
        std::fprintf(stderr, "no seeds in %s\n", argv[1]);
        return 2;
    }
    for (const Input& input : corpus) LLVMFuzzerTestOneInput(input.data(), input.size());
    // The same seed over the same corpus in the same order repeats the run.
    std::mt19937_64 rng(seed);
    for (long i = 0; i < runs; ++i) {
        Input input;
        // About one input in eight is random, 0 to 255 bytes long: roughly 2500 of the default
        // 20000.
        if (rng() % 8 == 0) {
            input.resize(rng() % 256);
            for (auto& b : input) b = static_cast<std::uint8_t>(rng());
        } else {
            input = Mutate(corpus[rng() % corpus.size()], corpus, rng);
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%zu seeds and %ld generated inputs ran clean\n", corpus.size(), runs);
    return 0;
}
