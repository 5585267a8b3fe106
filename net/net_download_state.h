#pragma once
// The download half's state of a network audio source: the download information, the track
// file being written and its directory. Kept apart so that the stream half does not depend on
// it; empty while downloads are not built.
struct CNetDownloadState {};
