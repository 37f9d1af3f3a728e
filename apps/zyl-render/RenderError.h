// The one kind of failure the render host reports: a sentence for the user,
// printed as a single line on standard error before a non-zero exit.
#pragma once

#include <stdexcept>
#include <string>

class RenderError : public std::runtime_error
{
  public:
    explicit RenderError(const std::string& message) : std::runtime_error(message) {}
};
