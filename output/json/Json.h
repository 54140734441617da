// The whole json document model.
#pragma once

#include "output/json/Array.h"
#include "output/json/Object.h"
#include "output/json/TrivialType.h"
#include "output/json/UnknownElement.h"
#include "output/json/Visitor.h"
