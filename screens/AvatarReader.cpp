#include "screens/AvatarReader.h"

AvatarReader::AvatarReader() = default;
AvatarReader::~AvatarReader() = default;

// built with the lobby data
Canvas* AvatarReader::GetAvatar() { return nullptr; }
