#!/usr/bin/env python3
"""A delivery server for the tests, on 127.0.0.1: the delivery port, an HTTP front end and a relay.

Prints one line "delivery PORT http PORT relay PORT" when it listens, then serves until
--lifetime seconds have passed or --connections sessions have ended.

A session reads the client's QVC_CONNECT and describes the track: QVS_WELCOME, a QVS_ITEM per
text and picture, QVS_READY (30 bytes), QVS_DOWNLOAD_INFO with one entry per song file. Then it
answers the client's requests: QVC_START with QVS_REPOSITION; QVC_PLAY with a position starts the
media frames (QVS_MEDIA_DATA, or RTP packets to the client's UDP port when it gave one), stop and
resume pause and go on; QVC_DOWNLOAD_START sends the song file as QVS_DOWNLOAD_DATA pieces and its
texts as QVS_DOWNLOAD_BLOCKs, QVC_DOWNLOAD_STOP ends that. The track comes from --track (a track
file of either layout), else a small made-up one whose media bytes are a known pattern.

The HTTP front end reads "GET PATH HTTP/1.0", its header lines, the blank line and the client's
zero byte, answers with a status line ("HTTP/1.0 200 OK" unless told otherwise) and goes on as a
session on the same connection. The relay forwards each connection to the delivery port.

Scripts (each applies to every session):
  --refuse CODE          answer QVC_CONNECT with a refusal frame
  --status CODE          answer QVC_CONNECT with QVS_ERROR CODE (--status-text TEXT, in UTF-8)
  --status-after-type T  send the --status frame after the first frame of message type T in
                         place of answering QVC_CONNECT with it; then nothing more
  --status-at-end        send the --status frame after the last media frame
  --raw FILE             answer QVC_CONNECT with the bytes of FILE, then close
  --bad-marker           after QVS_WELCOME send a frame whose marker is 7
  --bad-length           after QVS_WELCOME send a frame header with length 65537
  --drop-after N         close the connection once N bytes were sent
  --stall-after N        send N bytes, then nothing more (the connection stays open)
  --delay MS             wait MS before each frame
  --segment N            send at most N bytes per send call (1: one byte per send)
  --silence              read what comes, send nothing
  --http-status CODE     the front end's status code
  --http-line TEXT       the front end's whole status line, sent as given (\\n and \\r escapes)
  --http-silence         the front end reads the request and answers nothing
  --frame-bytes N        audio bytes per media frame (default 4096)
  --media-bytes N        media bytes of the made-up track (default 65536)
  --close-at-end         close the connection after the last media frame
  --announce-less N      QVS_READY's total and QVS_REPOSITION's byte count say N bytes fewer
                         than the stream sends (a server that sends more than it announced)
  --stall-after-type T   as --stall-after, after the first frame of message type T (0x1002...)
  --stall-until-signal   a stall (--stall-after, --stall-after-type) ends, in every session, once
                         the server receives SIGUSR1: a test does what it must while the client
                         waits (fills its disk), then lets the rest come
  --drop-after-type T    as --drop-after, after the first frame of message type T
  --reset                end a dropped connection with a reset (RST) in place of FIN
  --reset-after-description
                         reset the connection (RST) right after the track's description: the
                         last frame a session sends before it waits for the client's request
                         (QVS_DOWNLOAD_INFO, or QVS_SESSION_INFO in a download session)
  --codec-config         describe the streamed song file's codec configuration as a data block
                         (QVS_ITEM kind 4), as a player needs it to decode the stream
  --log FILE             one JSON line per client frame and per HTTP request

A session request with flag 4 opens a download session: QVS_WELCOME and QVS_SESSION_INFO
(directory capacity, bytes of all chunks, trailer word, the track's title). QVC_SESSION_START
(0, 0) sends every chunk of the track that is not a song file, in directory order, then its
first entire song file, each as QVS_SESSION_CHUNK pieces; (1, P) the song file from byte P on;
(3, 0) nothing; then QVS_SESSION_END (chunk count, total bytes) and the server closes. Other
values get QVS_ERROR 8. QVC_SESSION_STOP ends the session at once.
  --session-capacity N   the directory capacity announced (default: the number of chunks)
  --trailer-word N[,N..] the version of the file (default 1); a list gives session i the i-th word
                         (the last one for the sessions after)
  --session-piece N      bytes of chunk data per QVS_SESSION_CHUNK (default 8192)
  --oversend N           the song file's chunk is declared N bytes long, past the announced
                         total, and its bytes repeated up to 8 MB follow
  --drop-sessions N      --drop-after, --stall-after and --reset-after-description apply to the
                         first N sessions only
  --write-expected FILE  writes the finished file a session must leave, for the locator given
                         by --expected-locator, and exits

  --rtp-frames N         with a UDP port: N whole MP3 or AC-3 frames per RTP packet, the
                         timestamp counting samples from 0 (default: --frame-bytes pieces)
  --rtp-delay MS         with --rtp-frames: wait MS after QVC_PLAY before the first packet
  --stream-rate N        the stream rate (kbit/s) QVS_READY announces (default: the track's)
  --rtp-rate N           with a UDP port: at most N RTP packets per second (default: no pause)
  --rtp-malformed        with --rtp-frames: a malformed datagram before each packet from the
                         third on (see malformed_copies)
  --rtp-script FILE      with a UDP port: send the RTP packets of FILE (a JSON list, see
                         rtp_packet) instead of the audio; packets marked "early" go out right
                         after QVC_CONNECT, before any QVS_REPOSITION, the others on QVC_PLAY

Without a session, "--send-rtp FILE --to PORT [--from ADDRESS]" sends the packets of FILE to
127.0.0.1:PORT from ADDRESS (default 127.0.0.1), prints "sent N" and exits; "--send-rtp-audio
FILE --codec C --rtp-frames N --to PORT" sends the MP3 (6) or AC-3 (2) stream of FILE as a
session sends it over UDP, and prints "sent N" with the first packet's samples.

The first packet of every RTP source is dropped by the receiver (its source is on probation), so
a stream's audio arrives from its second packet on.
"""
import argparse
import json
import os
import select
import signal
import socket
import socketserver
import struct
import sys
import threading
import time

QVC_CONNECT, QVC_PLAY, QVC_START, QVC_READY_ACK, QVC_DOWNLOAD_START, QVC_DOWNLOAD_STOP = 1, 2, 3, 5, 6, 7
QVS_WELCOME, QVS_READY, QVS_ERROR, QVS_ITEM, QVS_REPOSITION = 0x1001, 0x1002, 0x1003, 0x1005, 0x1006
QVS_DOWNLOAD_INFO, QVS_DOWNLOAD_DATA, QVS_DOWNLOAD_BLOCK, QVS_MEDIA_DATA = 0x1007, 0x1008, 0x1009, 0x100A
QVC_SESSION_START, QVC_SESSION_STOP = 8, 9
QVS_SESSION_INFO, QVS_SESSION_CHUNK, QVS_SESSION_END = 0x100B, 0x100C, 0x100D
CONNECT_DOWNLOAD = 4
PLAY_STOP, PLAY_RESUME = 0xFFFFFFFF, 0xFFFFFFFE
DOWNLOAD_PIECE = 8192


def pattern(size):
    return bytes((i * 7 + 3) % 251 for i in range(size))


def frame(message_type, payload=b""):
    return struct.pack(">BBHI", 1, 0, message_type, len(payload)) + payload


class SongFile:
    def __init__(self, offset, chunk, codec, flags, channels, rate, audio):
        self.offset, self.chunk, self.codec, self.flags = offset, chunk, codec, flags
        self.channels, self.rate, self.audio = channels, rate, audio
        self.config = None  # the codec configuration, sent as the data block


class Track:
    """What a session tells about its track: texts, pictures, stream information, song files."""

    def __init__(self):
        self.texts = []      # (key, encoding, bytes, raw chunk)
        self.pictures = []   # (number, value, bytes)
        self.stream_info = bytes(24)
        self.songs = []
        self.duration = 0
        self.chunks = []     # (type, sub-id, bytes) of every chunk, in directory order

    @staticmethod
    def made_up(media_bytes):
        track = Track()
        title = b"Test Track"
        track.texts.append((5, 3, title, struct.pack(">HH", 3, len(title)) + title))
        audio = pattern(media_bytes)
        track.songs.append(SongFile(4096, bytes(88) + audio, 2, 0, 2, 44100, audio))
        track.chunks = [(1, 5, track.texts[0][3]), (2, 0, track.stream_info), (4, 2, track.songs[0].chunk)]
        track.duration = max(1, media_bytes * 1000 // (44100 * 4))
        return track

    @staticmethod
    def from_file(path):
        data = open(path, "rb").read()
        magic = data[:4]
        entries = []
        if magic == b"Vorq":
            directory = struct.unpack_from(">I", data, 8)[0]
            count = struct.unpack_from(">H", data, directory + 2)[0]
            for i in range(count):
                t, sub, length, offset = struct.unpack_from(">HHII", data, directory + 4 + 12 * i)
                entries.append((t, sub, length, offset))
        elif magic == b"TvQT":
            count = struct.unpack_from(">I", data, 16)[0]
            for i in range(count):
                offset, t, sub, length = struct.unpack_from(">IHHI", data, 20 + 12 * i)
                entries.append((t, sub, length, offset))
        else:
            raise ValueError("not a track file: " + path)
        track = Track()
        for t, sub, length, offset in entries:
            chunk = data[offset:offset + length]
            if len(chunk) != length or length == 0:
                continue
            track.chunks.append((t, sub, chunk))
            if t == 1 and length >= 4:
                encoding, size = struct.unpack_from(">HH", chunk)
                track.texts.append((sub, encoding, chunk[4:4 + size], chunk))
            elif t == 2 and length >= 24:
                track.stream_info = chunk[:24]
            elif t == 5 and sub in (1, 2) and length >= 4:
                track.pictures.append((sub, struct.unpack_from(">H", chunk)[0], chunk[4:]))
            elif t == 4 and length >= 88:
                rate, channels = struct.unpack_from(">I", chunk, 72)[0], chunk[76]
                flags = struct.unpack_from(">H", chunk, 78)[0]
                seek_count, seek_at = struct.unpack_from(">II", chunk, 80)
                start = struct.unpack_from(">I", chunk, seek_at)[0] if seek_count and seek_at + 8 <= length else 88
                data_length = struct.unpack_from(">I", chunk, 68)[0]
                audio = chunk[start:start + data_length] if 0 < data_length <= length - start else chunk[start:]
                song = SongFile(offset, chunk, sub, flags, channels, rate, audio)
                song.config = Track.codec_config(chunk, flags)
                track.songs.append(song)
                if seek_count and seek_at + 8 * seek_count <= length:
                    last_time = struct.unpack_from(">I", chunk, seek_at + 8 * (seek_count - 1) + 4)[0]
                    track.duration = max(track.duration, last_time)
        if track.duration == 0:
            track.duration = 1000
        return track

    def session_chunks(self):
        """The chunks a download session sends: all but the song files, then one song file."""
        song = self.streamed_song()
        others = [c for c in self.chunks if c[0] != 4]
        if song is not None:
            others.append(next(c for c in self.chunks if c[0] == 4 and c[2] is song.chunk))
        return others

    def session_name(self):
        return next(((encoding, text) for key, encoding, text, _ in self.texts if key == 5), (0, b""))

    @staticmethod
    def codec_config(chunk, flags):
        """The codec configuration among a song file's extra records (type 4), or None."""
        if not flags & 0x8000 or len(chunk) < 92:
            return None
        at, floor = struct.unpack_from(">I", chunk, 88)[0], 0
        while at and floor <= at and at + 12 <= len(chunk):
            record_type, size, following = struct.unpack_from(">HxxII", chunk, at)
            if at + 12 + size > len(chunk):
                return None
            if record_type == 4:
                return chunk[at + 12:at + 12 + size]
            floor, at = at + 12 + size, following
        return None

    def streamed_song(self):
        entire = [s for s in self.songs if not s.flags & 1]
        return (entire or self.songs or [None])[0]


# ISO/IEC 11172-3 and 13818-3 layer III bit rates (kbit/s) by index, and sample rates (Hz).
MP3_RATES_1 = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
MP3_RATES_2 = [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160]
MP3_SAMPLE_RATES = {3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000]}
# ATSC A/52 frame sizes: nominal bit rates (kbit/s) by frmsizecod // 2.
AC3_RATES = [32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640]


def mp3_frame(data, at):
    """(length, samples) of the layer III frame at offset at, or None."""
    if at + 4 > len(data) or data[at] != 0xFF or data[at + 1] & 0xE0 != 0xE0:
        return None
    version, layer = (data[at + 1] >> 3) & 3, (data[at + 1] >> 1) & 3
    rate_index, sample_index, padding = data[at + 2] >> 4, (data[at + 2] >> 2) & 3, (data[at + 2] >> 1) & 1
    if version == 1 or layer != 1 or rate_index in (0, 15) or sample_index == 3:
        return None
    rate = (MP3_RATES_1 if version == 3 else MP3_RATES_2)[rate_index] * 1000
    sample_rate = MP3_SAMPLE_RATES[version][sample_index]
    if version == 3:
        return 144 * rate // sample_rate + padding, 1152
    return 72 * rate // sample_rate + padding, 576


def ac3_frame(data, at):
    """(length, samples) of the AC-3 frame at offset at, or None."""
    if at + 5 > len(data) or data[at] != 0x0B or data[at + 1] != 0x77:
        return None
    fscod, code = data[at + 4] >> 6, data[at + 4] & 0x3F
    if fscod == 3 or code >= 2 * len(AC3_RATES):
        return None
    rate = AC3_RATES[code // 2]
    words = {0: rate * 2, 1: rate * 320 // 147 + (code & 1), 2: rate * 3}[fscod]
    return 2 * words, 1536


def codec_frames(audio, codec):
    """The audio cut into (bytes, samples) frames for an MP3 (6) or AC-3 (2) song; None when
    it does not parse as such."""
    reader = {6: mp3_frame, 2: ac3_frame}.get(codec)
    if not reader:
        return None
    frames, at = [], 0
    while at < len(audio):
        found = reader(audio, at)
        if not found or found[0] <= 0:
            return None if not frames else frames
        length, samples = found
        frames.append((audio[at:at + length], samples))
        at += length
    return frames


def rtp_packet(fields):
    """One datagram from a script entry: "raw" (hex) as given, else an RTP header from "seq",
    "ts", "ssrc", "pt" (100), "marker", "version" (2), "padding", "second" (the whole second
    byte), "csrc" (count of CSRC words present), "csrc_count" (count claimed, default csrc),
    "ext" (extension words present, or null for none), "ext_words" (words claimed), then the
    payload: "payload" (hex) or "size" bytes of the pattern."""
    if "raw" in fields:
        return bytes.fromhex(fields["raw"])
    csrc = fields.get("csrc", 0)
    ext = fields.get("ext")
    first = (fields.get("version", 2) << 6) | (0x20 if fields.get("padding") else 0) | (0x10 if ext is not None else 0)
    first |= fields.get("csrc_count", csrc) & 0x0F
    second = fields.get("second", (0x80 if fields.get("marker") else 0) | fields.get("pt", 100))
    data = struct.pack(">BBHII", first, second, fields.get("seq", 0) & 0xFFFF, fields.get("ts", 0) & 0xFFFFFFFF,
                       fields.get("ssrc", 0x51A7E) & 0xFFFFFFFF)
    data += b"".join(struct.pack(">I", 0xC0 + i) for i in range(csrc))
    if ext is not None:
        data += struct.pack(">HH", 0xBEDE, fields.get("ext_words", ext)) + bytes(4 * ext)
    if "payload" in fields:
        data += bytes.fromhex(fields["payload"])
    else:
        data += pattern(fields.get("size", 16))
    return data


def malformed_copies(packet):
    """Datagrams a receiver must drop whole, made from a good packet and numbered as it is: cut
    short of the fixed header; version 1; the padding bit set with a padding count of 0; 15 CSRC
    entries announced and none present; an extension header of 0x4000 words and none present."""
    header = bytearray(packet[:12])
    version1 = bytes([(packet[0] & 0x3F) | 0x40]) + packet[1:]
    padded = bytes([packet[0] | 0x20]) + packet[1:-1] + b"\x00"
    csrc = bytes([(header[0] & 0xF0) | 0x0F]) + bytes(header[1:])
    extension = bytes([header[0] | 0x10]) + bytes(header[1:]) + struct.pack(">HH", 0xBEDE, 0x4000)
    return [packet[:11], version1, padded, csrc, extension]


def send_rtp_frames(audio, codec, payload_type, per, port, sequence=1, rate=0, malformed=False):
    """The whole stream as RTP packets of per whole codec frames, at most rate a second; the
    next sequence number, the packets sent and the samples of the first packet. With malformed,
    one of malformed_copies of each good packet from the third on goes out before it, in turn."""
    frames = codec_frames(audio, codec) or [(audio, 0)]
    pause = 1.0 / rate if rate else 0
    timestamp, sent, first_samples = 0, 0, 0
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as udp:
        for first in range(0, len(frames), per):
            group = frames[first:first + per]
            last = first + per >= len(frames)
            header = struct.pack(">BBHII", 0x80, (0x80 if last else 0) | payload_type, sequence & 0xFFFF,
                                 timestamp, 0x51A7E)
            packet = header + b"".join(f for f, _ in group)
            if malformed and sent >= 2:
                copies = malformed_copies(packet)
                udp.sendto(copies[sent % len(copies)], ("127.0.0.1", port))
            udp.sendto(packet, ("127.0.0.1", port))
            sequence += 1
            samples = sum(n for _, n in group)
            first_samples = first_samples or samples
            timestamp += samples
            sent += 1
            if pause:
                time.sleep(pause)
    return sequence, sent, first_samples


def send_rtp_script(packets, port, source="127.0.0.1"):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as udp:
        udp.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1 << 20)
        udp.bind((source, 0))
        for fields in packets:
            udp.sendto(rtp_packet(fields), ("127.0.0.1", port + fields.get("port_offset", 0)))


class Log:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()

    def write(self, record):
        if not self.path:
            return
        with self.lock, open(self.path, "a") as out:
            out.write(json.dumps(record) + "\n")
            out.flush()


class Session:
    """One client connection: a loop over select that reads the client's frames and writes what
    the scripts and the requests call for."""

    def __init__(self, state, connection, number, pending=b""):
        self.state, self.options = state, state.options
        self.connection, self.number = connection, number
        self.inbox = bytearray(pending)
        self.outbox = bytearray()
        self.sent = 0
        self.closed = False
        self.track = state.track
        self.song = self.track.streamed_song()
        self.stream_at = None     # offset of the next media byte while streaming
        self.paused = False
        self.download = None      # (song, next offset)
        self.udp_port = 0
        self.sequence = 1
        self.next_frame_time = 0.0
        self.ended_stream = False
        self.refused = False      # a status answered the session request: nothing more is sent
        self.pending_start = None
        self.session_pieces = None  # the download session's pieces still to send, then its end
        limited = self.options.drop_sessions and number > self.options.drop_sessions
        self.drop_after = None if limited else self.options.drop_after
        self.stall_after = None if limited else self.options.stall_after
        self.reset_after_description = not limited and self.options.reset_after_description
        self.resets = self.options.reset

    def run(self):
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        deadline = self.state.deadline
        self.take_frames()  # what came with the front end's request
        while not self.closed and time.monotonic() < deadline:
            self.fill()
            want_write = bool(self.outbox) and not self.stalled()
            timeout = 0.05 if (self.streaming() or self.download or self.session_pieces) else 0.5
            readable, writable, _ = select.select([self.connection], [self.connection] if want_write else [], [], timeout)
            if readable:
                try:
                    data = self.connection.recv(65536)
                except OSError:
                    data = b""
                if not data:
                    self.finish_writing()
                    return
                self.inbox += data
                self.take_frames()
            if writable:
                self.write_some()
            if self.ended_stream and self.options.close_at_end and not self.outbox:
                self.close()

    def stall_limit(self):
        return None if self.state.stalls_released.is_set() else self.stall_after

    def stalled(self):
        limit = self.stall_limit()
        return limit is not None and self.sent >= limit

    def streaming(self):
        return self.stream_at is not None and not self.paused

    def finish_writing(self):
        # The client closed: what is owed still goes out, as far as it can.
        end = time.monotonic() + 2
        while self.outbox and not self.closed and not self.stalled() and time.monotonic() < end:
            self.write_some()

    def write_some(self):
        if self.options.delay and time.monotonic() < self.next_frame_time:
            return
        size = len(self.outbox)
        if self.options.segment:
            size = min(size, self.options.segment)
        if self.stall_limit() is not None:
            size = min(size, self.stall_limit() - self.sent)
        if self.drop_after is not None:
            size = min(size, self.drop_after - self.sent)
        try:
            written = self.connection.send(bytes(self.outbox[:size])) if size > 0 else 0
        except OSError:
            self.closed = True
            return
        del self.outbox[:written]
        self.sent += written
        if self.drop_after is not None and self.sent >= self.drop_after:
            self.close()
        elif self.session_pieces == [] and not self.outbox:
            self.close()

    def close(self):
        if not self.closed:
            self.closed = True
            if self.resets:
                # A reset in place of the orderly end: no linger, the peer sees RST.
                self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                self.connection.close()
                return
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def status_frame(self):
        text = self.options.status_text.encode("utf-8")
        return frame(QVS_ERROR, struct.pack(">I", self.options.status) + text)

    def queue(self, data):
        # A limit named by a message type falls at the end of the first frame of that type.
        if len(data) >= 4 and data[0] == 1:
            message_type = struct.unpack_from(">H", data, 2)[0]
            if self.options.status_after_type == message_type and not self.refused:
                # The status ends the session: nothing is streamed or answered after it.
                self.outbox += data + self.status_frame()
                self.refused = True
                self.stream_at = None
                return
            end = self.sent + len(self.outbox) + len(data)
            if self.options.stall_after_type == message_type and self.stall_after is None:
                self.stall_after = end
            if self.options.drop_after_type == message_type and self.drop_after is None:
                self.drop_after = end
            if self.reset_after_description and message_type in (QVS_DOWNLOAD_INFO, QVS_SESSION_INFO):
                self.drop_after = end
                self.resets = True
        if self.options.delay:
            self.next_frame_time = time.monotonic() + self.options.delay / 1000.0
        self.outbox += data

    def fill(self):
        """Keeps a little media or download data waiting to be written."""
        if len(self.outbox) >= 65536 or self.closed:
            return
        if self.session_pieces:
            while self.session_pieces and len(self.outbox) < 65536:
                self.queue(self.session_pieces.pop(0))
        elif self.streaming() and self.song:
            audio = self.song.audio
            piece = audio[self.stream_at:self.stream_at + self.options.frame_bytes]
            codec = 98 + self.song.codec
            last = self.stream_at + len(piece) >= len(audio)
            if self.udp_port and self.options.rtp_frames and self.stream_at == 0:
                self.send_rtp_frames(codec)
                self.stream_at = len(audio)
                last = True
            elif self.udp_port and self.options.rtp_script:
                self.send_scripted(False)
                self.stream_at = len(audio)
                last = True
            elif self.udp_port:
                self.send_rtp(codec, piece, last)
            else:
                self.queue(frame(QVS_MEDIA_DATA, bytes([0, codec]) + bytes(6) + piece))
                if self.refused:
                    return  # a status after the frame ended the session
            self.stream_at += len(piece)
            if last:
                self.stream_at = None
                self.ended_stream = True
                if self.options.status_at_end and not self.refused:
                    self.queue(self.status_frame())
                    self.refused = True
        elif self.download:
            song, at = self.download
            piece = song.chunk[at:at + DOWNLOAD_PIECE]
            self.queue(frame(QVS_DOWNLOAD_DATA, struct.pack(">I", at) + piece))
            at += len(piece)
            if at >= len(song.chunk):
                for key, _, _, raw in self.track.texts:
                    self.queue(frame(QVS_DOWNLOAD_BLOCK, struct.pack(">HHI", 1, key, len(raw)) + bytes(4) + raw))
                self.download = None
            else:
                self.download = (song, at)

    def send_rtp(self, codec, payload, last):
        header = struct.pack(">BBHII", 0x80, (0x80 if last else 0) | codec, self.sequence & 0xFFFF,
                             self.sequence * 1024, 0x51A7E)
        self.sequence += 1
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as udp:
            udp.sendto(header + payload, ("127.0.0.1", self.udp_port))

    def send_rtp_frames(self, payload_type):
        # The client takes packets only once it has handled QVS_REPOSITION on the TCP connection.
        time.sleep(self.options.rtp_delay / 1000.0)
        self.sequence = send_rtp_frames(self.song.audio, self.song.codec, payload_type, self.options.rtp_frames,
                                        self.udp_port, self.sequence, self.options.rtp_rate,
                                        self.options.rtp_malformed)[0]

    def send_scripted(self, early):
        with open(self.options.rtp_script) as script:
            packets = [p for p in json.load(script) if bool(p.get("early")) == early]
        send_rtp_script(packets, self.udp_port)

    def take_frames(self):
        while True:
            # The front end's request ends with a zero byte that may come on its own.
            while self.inbox[:1] == b"\0":
                del self.inbox[:1]
            if len(self.inbox) < 8:
                return
            marker, second, message_type, length = struct.unpack_from(">BBHI", self.inbox)
            if marker != 1 or length > 65536:
                self.state.log.write({"connection": self.number, "bad": self.inbox[:8].hex()})
                self.close()
                return
            if len(self.inbox) < 8 + length:
                return
            payload = bytes(self.inbox[8:8 + length])
            del self.inbox[:8 + length]
            self.state.log.write({"connection": self.number, "type": message_type, "second": second,
                                   "payload": payload.hex()})
            self.handle(message_type, payload)
            if self.closed:
                return

    def handle(self, message_type, payload):
        options = self.options
        if message_type == QVC_CONNECT:
            if len(payload) >= 8:
                self.udp_port = struct.unpack_from(">H", payload, 8)[0]
            if options.silence:
                return
            if options.refuse is not None:
                self.queue(struct.pack(">BBHI", 0, 0x82, 0, options.refuse))
                self.drain_and_close()
                return
            if options.status is not None and options.status_after_type is None and not options.status_at_end:
                self.queue(self.status_frame())
                self.refused = True
                return
            if options.raw:
                self.queue(open(options.raw, "rb").read())
                self.drain_and_close()
                return
            flags = struct.unpack_from(">H", payload, 10)[0] if len(payload) >= 12 else 0
            if flags & CONNECT_DOWNLOAD:
                self.describe_session()
            else:
                self.describe()
                if self.udp_port and options.rtp_script:
                    self.send_scripted(True)
        elif options.silence or self.refused:
            return
        elif message_type == QVC_START and len(payload) >= 4:
            position = struct.unpack(">I", payload)[0]
            start = self.offset_of(position)
            remaining = max(0, len(self.song.audio) - start - options.announce_less) if self.song else 0
            self.stream_at = None
            self.pending_start = start
            self.queue(frame(QVS_REPOSITION, struct.pack(">II", position, remaining)))
        elif message_type == QVC_PLAY and len(payload) >= 4:
            value = struct.unpack(">I", payload)[0]
            if value == PLAY_STOP:
                self.paused = True
            elif value == PLAY_RESUME:
                self.paused = False
            elif self.song:
                start = self.pending_start
                self.stream_at = start if start is not None else self.offset_of(value)
                self.pending_start = None
                self.paused = False
        elif message_type == QVC_DOWNLOAD_START and len(payload) >= 4:
            offset = struct.unpack_from(">I", payload)[0]
            song = next((s for s in self.track.songs if s.offset == offset), None)
            if song is None:
                self.queue(frame(QVS_ERROR, struct.pack(">I", 4) + b"no such song file"))
            else:
                self.download = (song, 0)
        elif message_type == QVC_DOWNLOAD_STOP:
            self.download = None
        elif message_type == QVC_SESSION_START and len(payload) >= 8:
            self.start_session(*struct.unpack_from(">II", payload))
        elif message_type == QVC_SESSION_STOP:
            self.session_pieces = None
            self.outbox.clear()
            self.close()

    def describe_session(self):
        chunks = self.track.session_chunks()
        capacity = self.options.session_capacity if self.options.session_capacity is not None else len(chunks)
        total = sum(len(c[2]) for c in chunks)
        encoding, name = self.track.session_name()
        self.queue(frame(QVS_WELCOME, struct.pack(">HH", 1, 0)))
        words = trailer_words(self.options)
        word = words[min(self.number, len(words)) - 1]
        self.queue(frame(QVS_SESSION_INFO, struct.pack(">IIIHH", capacity, total, word, encoding,
                                                        len(name)) + name))

    def start_session(self, value1, value2):
        chunks = self.track.session_chunks()
        if (value1, value2) == (0, 0):
            sending = [(c, 0) for c in chunks]
        elif value1 == 1 and chunks and chunks[-1][0] == 4 and value2 < len(chunks[-1][2]):
            sending = [(chunks[-1], value2)]
        elif (value1, value2) == (3, 0):
            sending = []
        else:
            self.queue(frame(QVS_ERROR, struct.pack(">I", 8) + b"bad session start"))
            return
        pieces = []
        step = self.options.session_piece
        for (chunk_type, sub, data), start in sending:
            declared = len(data)
            if self.options.oversend is not None and chunk_type == 4:
                # A song file declared far longer than the announced total, its bytes repeated
                # up to a bound that keeps the test's disk use small.
                declared = self.options.oversend
                data = (data * (OVERSEND_BYTES // max(1, len(data)) + 1))[:min(declared, OVERSEND_BYTES)]
            for at in range(start, len(data), step):
                pieces.append(frame(QVS_SESSION_CHUNK, struct.pack(">HHII", chunk_type, sub, declared, at) +
                                    data[at:at + step]))
        pieces.append(frame(QVS_SESSION_END, struct.pack(">II", len(chunks), sum(len(c[2]) for c in chunks))))
        self.session_pieces = pieces

    def drain_and_close(self):
        while self.outbox and not self.closed and not self.stalled():
            select.select([], [self.connection], [], 1)
            self.write_some()
        if not self.stalled():
            self.close()

    def offset_of(self, position):
        if not self.song or position <= 1:
            return 0
        offset = len(self.song.audio) * min(position, self.track.duration) // self.track.duration
        return offset - offset % self.options.frame_bytes

    def describe(self):
        options = self.options
        self.queue(frame(QVS_WELCOME, struct.pack(">HH", 1, 0)))
        if options.bad_marker or options.bad_length:
            marker, length = (7, 0) if options.bad_marker else (1, 65537)
            self.queue(struct.pack(">BBHI", marker, 0, QVS_ITEM, length))
            self.drain_and_close()
            return
        for key, encoding, text, _ in self.track.texts:
            self.queue(frame(QVS_ITEM, struct.pack(">HHH", 1, key, encoding) + bytes(2) + text))
        for number, value, picture in self.track.pictures:
            self.queue(frame(QVS_ITEM, struct.pack(">HHH", 5, number, value) + bytes(2) + picture))
        song = self.song
        if options.codec_config and song and song.config is not None:
            self.queue(frame(QVS_ITEM, struct.pack(">HHH", 4, 0, 0) + bytes(2) + song.config))
        total = max(0, len(song.audio) - options.announce_less) if song else 0
        rate = len(song.audio) * 8 // max(1, self.track.duration) if song else 0
        if options.stream_rate is not None:
            rate = options.stream_rate
        self.queue(frame(QVS_READY, struct.pack(">IIIHHHHIIBB", 0, self.track.duration, total, 0, 0, 0, 0, rate,
                                                 song.rate if song else 44100, song.channels if song else 2, 2)))
        entries = b"".join(struct.pack(">IHBBIIHH", s.offset, s.flags, 0, s.channels, s.rate, len(s.chunk), 4, s.codec)
                           for s in self.track.songs)
        self.queue(frame(QVS_DOWNLOAD_INFO, self.track.stream_info + struct.pack(">I", len(self.track.songs)) + entries))


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, handler, state):
        self.state = state
        super().__init__(address, handler)


class State:
    def __init__(self, options):
        self.options = options
        self.track = Track.from_file(options.track) if options.track else Track.made_up(options.media_bytes)
        self.log = Log(options.log)
        self.deadline = time.monotonic() + options.lifetime
        self.lock = threading.Lock()
        self.sessions = 0
        self.ended = 0
        self.done = threading.Event()
        self.delivery_port = 0
        self.stalls_released = threading.Event()  # --stall-until-signal: SIGUSR1 came

    def next_number(self):
        with self.lock:
            self.sessions += 1
            return self.sessions

    def session_ended(self):
        with self.lock:
            self.ended += 1
            if self.options.connections and self.ended >= self.options.connections:
                self.done.set()


# What an over-sending session sends of its overlong chunk at most.
OVERSEND_BYTES = 8 << 20


def trailer_words(options):
    return [int(word) for word in str(options.trailer_word).split(",")]


def align4(position):
    return (position + 3) & ~3


def write_finished_session_file(path, track, options, locator):
    """The file a whole session leaves: the partial form as the client prepares it (header,
    capacity entries, resume trailer and locator, chunks at 4-aligned positions), then turned
    finished in place: header with the count, the used entries and their SHA-1 after them."""
    import hashlib
    chunks = track.session_chunks()
    capacity = options.session_capacity if options.session_capacity is not None else len(chunks)
    text = locator.encode("latin-1") + b"\0"
    data = bytearray(b"TvQT" + struct.pack(">IIII", 0, 1, 0, capacity))
    data += bytes(12 * capacity)
    data += b"QVVS" + struct.pack(">IIII", 0, trailer_words(options)[0], 0, len(text)) + text
    entries = []
    for chunk_type, sub, chunk in chunks:
        at = align4(len(data))
        data += bytes(at - len(data)) + chunk
        entries.append(struct.pack(">IHHI", at, chunk_type, sub, len(chunk)))
    head = b"TvQT" + struct.pack(">IIHHI", 0, 0, 2, 20, len(chunks)) + b"".join(entries)
    finished = head + hashlib.sha1(head).digest()
    data[:len(finished)] = finished
    with open(path, "wb") as out:
        out.write(data)


def unescape(text):
    return text.replace("\\r", "\r").replace("\\n", "\n")


class DeliveryHandler(socketserver.BaseRequestHandler):
    def handle(self):
        state = self.server.state
        try:
            Session(state, self.request, state.next_number()).run()
        finally:
            state.session_ended()


class FrontEndHandler(socketserver.BaseRequestHandler):
    def handle(self):
        state = self.server.state
        options = state.options
        number = state.next_number()
        try:
            request = bytearray()
            while b"\r\n\r\n" not in request and time.monotonic() < state.deadline:
                readable, _, _ = select.select([self.request], [], [], 0.5)
                if readable:
                    data = self.request.recv(4096)
                    if not data:
                        return
                    request += data
            head, _, rest = bytes(request).partition(b"\r\n\r\n")
            state.log.write({"connection": number, "http": head.decode("latin-1")})
            if options.http_silence:
                while time.monotonic() < state.deadline and self.request.recv(4096):
                    pass
                return
            line = unescape(options.http_line) if options.http_line else "HTTP/1.0 %d Status\r\n" % options.http_status
            self.request.sendall(line.encode("latin-1"))
            if not 200 <= options.http_status <= 299 and not options.http_line:
                return
            Session(state, self.request, number, rest).run()
        finally:
            state.session_ended()


class RelayHandler(socketserver.BaseRequestHandler):
    def handle(self):
        state = self.server.state
        try:
            with socket.create_connection(("127.0.0.1", state.delivery_port)) as upstream:
                ends = [self.request, upstream]
                while time.monotonic() < state.deadline:
                    readable, _, _ = select.select(ends, [], [], 0.5)
                    for side in readable:
                        data = side.recv(65536)
                        if not data:
                            return
                        (upstream if side is self.request else self.request).sendall(data)
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--track")
    parser.add_argument("--lifetime", type=float, default=60)
    parser.add_argument("--connections", type=int, default=0)
    parser.add_argument("--refuse", type=int)
    parser.add_argument("--status", type=int)
    parser.add_argument("--status-text", default="server status")
    parser.add_argument("--status-after-type", type=lambda text: int(text, 0))
    parser.add_argument("--status-at-end", action="store_true")
    parser.add_argument("--raw")
    parser.add_argument("--bad-marker", action="store_true")
    parser.add_argument("--bad-length", action="store_true")
    parser.add_argument("--drop-after", type=int)
    parser.add_argument("--stall-after", type=int)
    parser.add_argument("--delay", type=int, default=0)
    parser.add_argument("--segment", type=int, default=0)
    parser.add_argument("--silence", action="store_true")
    parser.add_argument("--http-status", type=int, default=200)
    parser.add_argument("--http-line")
    parser.add_argument("--http-silence", action="store_true")
    parser.add_argument("--frame-bytes", type=int, default=4096)
    parser.add_argument("--media-bytes", type=int, default=65536)
    parser.add_argument("--close-at-end", action="store_true")
    parser.add_argument("--announce-less", type=int, default=0)
    parser.add_argument("--codec-config", action="store_true")
    parser.add_argument("--stall-after-type", type=lambda text: int(text, 0))
    parser.add_argument("--stall-until-signal", action="store_true")
    parser.add_argument("--drop-after-type", type=lambda text: int(text, 0))
    parser.add_argument("--reset", action="store_true")
    parser.add_argument("--reset-after-description", action="store_true")
    parser.add_argument("--log")
    parser.add_argument("--session-capacity", type=int)
    parser.add_argument("--trailer-word", default="1")
    parser.add_argument("--session-piece", type=int, default=8192)
    # The session's song file declared this many bytes, past the announced total.
    parser.add_argument("--oversend", type=int)
    parser.add_argument("--drop-sessions", type=int, default=0)
    parser.add_argument("--write-expected")
    parser.add_argument("--expected-locator", default="")
    parser.add_argument("--rtp-script")
    parser.add_argument("--rtp-frames", type=int, default=0)
    parser.add_argument("--stream-rate", type=int)
    parser.add_argument("--rtp-delay", type=int, default=0)
    parser.add_argument("--rtp-rate", type=int, default=0)
    parser.add_argument("--rtp-malformed", action="store_true")
    parser.add_argument("--send-rtp")
    parser.add_argument("--to", type=int)
    parser.add_argument("--send-rtp-audio")
    parser.add_argument("--codec", type=int, default=6)
    parser.add_argument("--from", dest="source", default="127.0.0.1")
    options = parser.parse_args()

    if options.write_expected:
        track = Track.from_file(options.track) if options.track else Track.made_up(options.media_bytes)
        write_finished_session_file(options.write_expected, track, options, options.expected_locator)
        return
    if options.send_rtp_audio:
        audio = open(options.send_rtp_audio, "rb").read()
        _, sent, first = send_rtp_frames(audio, options.codec, 98 + options.codec, max(1, options.rtp_frames), options.to)
        print("sent %d %d" % (sent, first), flush=True)
        return
    if options.send_rtp:
        with open(options.send_rtp) as script:
            packets = json.load(script)
        send_rtp_script(packets, options.to, options.source)
        print("sent %d" % len(packets), flush=True)
        return

    state = State(options)
    if options.stall_until_signal:
        signal.signal(signal.SIGUSR1, lambda *_: state.stalls_released.set())
    servers = [Server(("127.0.0.1", 0), handler, state) for handler in (DeliveryHandler, FrontEndHandler, RelayHandler)]
    state.delivery_port = servers[0].server_address[1]
    for server in servers:
        threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()
    print("delivery %d http %d relay %d" % tuple(s.server_address[1] for s in servers), flush=True)
    state.done.wait(max(0.0, state.deadline - time.monotonic()))
    for server in servers:
        server.shutdown()
        server.server_close()


if __name__ == "__main__":
    main()
