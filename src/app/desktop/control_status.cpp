#include "desktop/control_status.h"

#include <nlohmann/json.hpp>

namespace pestrel {

QByteArray statusToJson(const ControlStatus& status) {
    nlohmann::ordered_json json;
    json["state"] = status.state.toStdString();
    json["segment"] = status.segment.toStdString();
    json["remaining"] = status.remainingSeconds;
    json["onTask"] = status.onTask;
    json["reason"] = status.reason.toStdString();
    json["session"] = status.session.toStdString();
    json["score"] = status.score;
    // A name that is not valid UTF-8 cannot come from QString; replacing keeps the line valid whatever happens.
    return QByteArray::fromStdString(json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace pestrel
