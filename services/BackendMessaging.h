#pragma once
// Push messaging of the backend: notifications of a new registration token and of an incoming
// message, and the request for permission to show notifications.
//
// The local stand-in sends nothing by itself; tests raise a token or a message with
// DeliverToken / DeliverMessage, and script the permission request (granted by default).
//
// Threads: a real client may raise TokenReceived and MessageReceived on any thread (subscribers hand
// them to the main thread, as FirebaseManager does); the permission task's continuations run on the
// main thread (engine::Task).
#include <map>
#include <string>

#include "engine/Event.h"
#include "engine/Task.h"

namespace services {

struct PushMessage {
    std::string from;
    std::string messageId;
    std::map<std::string, std::string> data;
};

class IBackendMessaging {
public:
    virtual ~IBackendMessaging() = default;
    engine::Event<const std::string&> TokenReceived;
    engine::Event<const PushMessage&> MessageReceived;
    // Completes (true: granted) once the player answered.
    virtual engine::Task<bool> RequestPermissionAsync() = 0;
};

class LocalBackendMessaging : public IBackendMessaging {
public:
    enum class Outcome { Grant, Deny, Fail, Cancel, NeverAnswer };
    engine::Task<bool> RequestPermissionAsync() override;

    void SetPermissionOutcome(Outcome outcome) { permission_ = outcome; }
    int PermissionRequests() const { return requests_; }
    void DeliverToken(const std::string& token) { TokenReceived.Invoke(token); }
    void DeliverMessage(const PushMessage& message) { MessageReceived.Invoke(message); }
    void Reset();

private:
    Outcome permission_ = Outcome::Grant;
    int requests_ = 0;
};

}  // namespace services
