#pragma once
// A number given to an object when it is made, in the order objects are made; a copy gets a
// number of its own. What sorts objects by it (the draw list) sorts them the same way in every
// run of the same content, which sorting by address would not: where faces touch, the drawing
// order decides the picture, and a replay must show the recorded run's picture.

#include <cstdint>

class CreationSerial {
public:
    CreationSerial() : _value(Next()) {}
    CreationSerial(const CreationSerial&) : _value(Next()) {}
    CreationSerial& operator=(const CreationSerial&) { return *this; }

    uint64_t value() const { return _value; }

private:
    static uint64_t Next() {
        static uint64_t next = 0;
        return ++next;
    }

    uint64_t _value;
};
