#pragma once
// Keeps secrets out of log lines: the contents of a named element become "***".

#include <string>

// Every <name>...</name> of the text with its contents replaced by "***"; an element left
// open is masked to the end of the text. Only for logging: the wire keeps the original.
std::string MaskElementContents(const std::string &text, const std::string &name);
