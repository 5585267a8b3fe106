#pragma once
// Whether an edition of the player runs now, judged by the run-once locks the editions take.
namespace setuphelper {

// The editions' single-instance names, in the order they are tested.
inline constexpr const char* kPlayerEditionNames[] = {"Tavoro MusicPlayer2", "TavoroExpressPlayer",
                                                      "TavoroMusicPlayerKestra"};

// True when another process holds one of the editions' locks; the probe keeps none.
bool IsPlayerRunning();

}  // namespace setuphelper
