/*
 * Runs a provider function twice, first to learn the output lengths and then to fetch the data,
 * checking the lengths after each call. Lengths travel through one shared vector that the provider
 * writes into by pointer. Results are built in separate storage and moved to the caller only after
 * every length has passed, so a bad one leaves all outputs empty.
 */
#include "seal/OesProvider.h"

namespace {

bool AcceptableLength(int length, int limit) { return length >= 0 && length <= limit; }

}  // namespace

int CallOesOutputs(size_t count, const std::function<int(unsigned char** buffers, int** lengths)>& call,
                   std::vector<std::vector<uint8_t>>& outputs, OesCallStage* stage) {
    outputs.assign(count, {});
    if (stage) *stage = OesCallStage::kFirst;
    std::vector<int> lengths(count, 0);
    std::vector<unsigned char*> buffers(count, nullptr);
    std::vector<int*> lengthPointers(count);
    // These pointers refer into lengths for both calls, so that vector must not be resized.
    for (size_t i = 0; i < count; ++i) lengthPointers[i] = &lengths[i];

    const int first = call(buffers.data(), lengthPointers.data());
    if (first != kOesOk) return first;
    for (int length : lengths)
        if (!AcceptableLength(length, kMaxOesOutputBytes)) return kOesBadLength;

    std::vector<std::vector<uint8_t>> storage(count);
    // The second call overwrites lengths, so the sizes granted are copied for the later check.
    std::vector<int> allocated(lengths);
    for (size_t i = 0; i < count; ++i) {
        // The extra byte gives even a zero-length output a non-null buffer. For a reported 10, 11
        // bytes are allocated; the second call may then answer up to 11, while 12 is refused.
        storage[i].assign(static_cast<size_t>(lengths[i]) + 1, 0);
        buffers[i] = storage[i].data();
    }
    if (stage) *stage = OesCallStage::kSecond;
    const int second = call(buffers.data(), lengthPointers.data());
    // The provider may only have written into what it was given.
    for (size_t i = 0; i < count; ++i)
        if (!AcceptableLength(lengths[i], allocated[i] + 1)) return kOesBadLength;
    for (size_t i = 0; i < count; ++i) {
        storage[i].resize(static_cast<size_t>(lengths[i]));
        outputs[i] = std::move(storage[i]);
    }
    return second;
}

// Adapts a single-output function to the general form with a count of 1, so both follow the same
// length checks.
int CallOesOutput(const std::function<int(unsigned char*, int*)>& call, std::vector<uint8_t>& out,
                  OesCallStage* stage) {
    std::vector<std::vector<uint8_t>> outputs;
    const int result = CallOesOutputs(
        1, [&](unsigned char** buffers, int** lengths) { return call(buffers[0], lengths[0]); }, outputs, stage);
    out = outputs.empty() ? std::vector<uint8_t>{} : std::move(outputs[0]);
    return result;
}
