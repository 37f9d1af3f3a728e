// What --list prints: a plug-in's identity, its parameters with their
// current texts, and its preset names.
#pragma once

#include "apps/zyl-render/HostedEffect.h"

#include <string>

std::string listEffect(HostedEffect& effect, const std::string& libraryPath);

// The four characters of a unique ID, '?' for unprintable bytes.
std::string fourCharText(std::int32_t id);
