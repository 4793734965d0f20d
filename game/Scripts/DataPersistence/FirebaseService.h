#pragma once

/// A placeholder shared object kept beside the persistence manager; nothing uses it yet.
class FirebaseService {
public:
    static FirebaseService& Instance() {
        static FirebaseService instance;
        return instance;
    }
};
