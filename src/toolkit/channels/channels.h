#pragma once

// The named channels between the app and the host: values, codec, messenger, method and event channels.

#include "toolkit/channels/binary_messenger.h"
#include "toolkit/channels/encodable_value.h"
#include "toolkit/channels/event_channel.h"
#include "toolkit/channels/method_channel.h"
#include "toolkit/channels/standard_codec.h"
