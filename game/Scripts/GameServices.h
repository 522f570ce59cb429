#pragma once
// The long-lived services a launch needs before its first frame: the game-data store, trusted
// time, the backend (with analytics), the second analytics service, attribution and the social
// service.  Creating each registers it; their first frames then run the start-up (the backend's
// dependency check, the attribution id sync, ...).  Calling this again finds them in place.
class GameServices {
public:
    static void StartLongLivedServices();
};
