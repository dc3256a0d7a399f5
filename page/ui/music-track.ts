// The music loop's address. The native build renders it from content/sources/music and encodes
// it to Ogg Vorbis (tools/music); the page build carries it under /assets/ with a content-hashed
// name. Ogg Vorbis plays in Chromium and in WebKitGTK, and it keeps the loop's exact length.
import trackUrl from '@nook-music/lofi.ogg?url';

export const musicTrackUrl: string = trackUrl;
