#pragma once
// A structure-aware mutator for JSON inputs: it parses the input, changes one value or one piece
// of structure (a number to an edge value, a type swapped, a member dropped, copied or added, a
// value wrapped in a list, a string's bytes mutated) and writes it back, so that most mutants stay
// JSON and reach the readers behind the parser. Inputs that do not parse get byte mutations.
#include <cstddef>
#include <cstdint>

// libFuzzer's own byte mutator.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Mutates data[offset..size) as JSON, keeping the first `offset` bytes (a mode byte); returns the
// new size, at most maxSize.
size_t MutateJson(uint8_t* data, size_t size, size_t maxSize, unsigned seed, size_t offset);
// Puts a part of the second JSON document into the first (after `offset` bytes kept from the
// first); 0 when either does not parse or the result does not fit.
size_t CrossOverJson(const uint8_t* data1, size_t size1, const uint8_t* data2, size_t size2,
                     uint8_t* out, size_t maxOutSize, unsigned seed, size_t offset);
