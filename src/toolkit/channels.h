#pragma once

// The named channels between the app and the host: values, codec, messenger, method and event channels.

#include "toolkit/binary_messenger.h"
#include "toolkit/encodable_value.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"
#include "toolkit/standard_codec.h"
