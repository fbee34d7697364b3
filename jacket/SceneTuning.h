#pragma once

// The levels the scenes' parts are made at, dB SPL before their filters
// (RMS for noises and hums, peak for impacts). Chosen by measuring each
// scene's A-weighted Leq over its first minutes; the tests hold the scenes
// to their nominal levels.
struct SceneTuning {
    static constexpr double kQuietRumbleDb = 55.3;
    static constexpr double kQuietAirDb = 40.7;

    static constexpr double kOfficeHvacDb = 60.5;
    static constexpr double kOfficeSpeechDb = 100.5;
    static constexpr double kOfficeClickDb = 78.8;

    static constexpr double kStreetTrafficDb = 73.5;
    static constexpr double kStreetPassByDb = 84.0;

    static constexpr double kFactoryMachineDb = 92.4;
    static constexpr double kFactoryHumDb = 90.8;
    static constexpr double kFactoryWhineDb = 77.7;
    static constexpr double kFactoryImpactDb = 120.5;
};
