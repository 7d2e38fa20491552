#pragma once
#include "round/feed.h"
