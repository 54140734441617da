// The whole json document model.
#pragma once

#include "document/json/Array.h"
#include "document/json/Object.h"
#include "document/json/TrivialType.h"
#include "document/json/UnknownElement.h"
#include "document/json/Visitor.h"
