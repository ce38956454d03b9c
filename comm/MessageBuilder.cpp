/*
 * Gives the framing interface its virtual destructor, so deleting through a base pointer destroys
 * the whole object.
 */
#include "comm/MessageBuilder.h"

MessageBuilder::~MessageBuilder() = default;
