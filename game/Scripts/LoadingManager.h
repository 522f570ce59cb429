#pragma once
// LoadingManager: the loading gate the play scene opens at its first frame.  Interim: the loading
// panel is not built yet.  Opening it finishes loading at once and starts the first level: the
// guide's first level until the guide is finished, else the current classic level (the home
// panel takes that place once it exists).
class LoadingManager {
public:
    static void OpenLoadingPanel();
};
