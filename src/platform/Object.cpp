/*
 * Gives objects increasing ids and a shared token whose cleared pointer nulls Refs.
 */
#include "platform/Object.h"

namespace {
int g_nextInstanceId = 1;
}

Object::Object()
    : _life(std::make_shared<LifeToken>(LifeToken{this})), _instanceId(g_nextInstanceId++) {}

Object::Object(const Object&) : Object() {}

Object::~Object() {
    _life->object = nullptr;
}
