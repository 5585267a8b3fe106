// A sound card for the tests, as an ALSA plugin: it plays in real time by the monotonic clock and
// writes to a file only the frames its hardware pointer has passed, what a listener would have
// heard, with a log of its events beside it. Options: file PATH (required; PATH.N.raw and
// PATH.N.log, N counting the opens); rate, channels and format to allow one only; nopause 1 for a
// card without pause; pow2 1 for periods of powers of two bytes; open_error ERRNO; busy_lock PATH
// (busy while another holds its lock); fail_after FRAMES with fail_mode enodev|eio|stall|xrun|quiet
// (stall: it takes nothing more while its timer still wakes the writer; quiet: its timer stops);
// hold_lock PATH (once it has started playing, its stop, pause, prepare and close wait while
// another holds PATH's lock, as a sound server that stopped answering holds its client).
#define _GNU_SOURCE
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

// State of one open of the card. It is allocated by the plugin's open, reached through
// io.private_data in every callback, and freed by sim_close.
typedef struct {
  snd_pcm_ioplug_t io;
  // The file option's prefix: the raw and log files are named from it plus the open's sequence
  // number.
  char *path;
  FILE *out, *log;
  int seq;
  // Descriptor holding the busy_lock for the life of the open, or -1 when no lock was asked for.
  int lockfd;
  // Periodic timer that paces polling; it is armed at one period in sim_hw_params and is the
  // descriptor ALSA polls.
  int tfd;
  int nopause;
  char *hold_path;
  // Set by the first start; from then on held() waits on hold_path's lock.
  int started;  // since open
  long long fail_after;
  // Value 5 is also used, for quiet, and sim_hw_params… rather, the plugin's open maps any unknown
  // name to 4.
  int fail_mode;  // 0 none 1 enodev 2 eio 3 stall 4 xrun
  unsigned char *ring;
  size_t frame_bytes;
  // appl counts frames written and hw frames played. Both are reset by sim_prepare, and appl minus
  // hw is what the ring holds unplayed.
  uint64_t appl, hw;         // since prepare
  uint64_t total_played;     // since open
  uint64_t pointer_asks;     // since open: how often the writer asked where the card is
  int running, paused;
  // Clock reading at start or unpause; hw0 is hw at that moment, so playing resumes from there.
  struct timespec t0;
  uint64_t hw0;
  // The software boundary, zero until sw_params is applied.
  snd_pcm_uframes_t boundary;
} sim_t;

// Log timestamps use the wall clock, while pacing uses the monotonic clock in advance().
static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Does nothing until sim_hw_params has opened the log.
static void logf_(sim_t *s, const char *fmt, ...) {
  if (!s->log) return;
  va_list ap;
  va_start(ap, fmt);
  fprintf(s->log, "%.3f ", now_ms());
  vfprintf(s->log, fmt, ap);
  fputc('\n', s->log);
  fflush(s->log);
  va_end(ap);
}

// Waits, once the card has started, while another holds the lock of hold_path.
static void held(sim_t *s, const char *call) {
  if (!s->hold_path || !s->started) return;
  int fd = open(s->hold_path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // A non-blocking try comes first, so "held" is logged only when another really holds the lock.
  // The blocking wait then follows, and closing fd releases the lock at once.
  if (flock(fd, LOCK_EX | LOCK_NB) < 0) {
    logf_(s, "held %s", call);
    flock(fd, LOCK_EX);
    logf_(s, "answers %s", call);
  }
  close(fd);
}

// A negative fail_after disables failing even when a mode is set.
static int failed_now(sim_t *s) { return s->fail_mode && s->fail_after >= 0 && (long long)s->total_played >= s->fail_after; }

// Advances the hardware pointer to the wall clock; emits what it passed. Returns <0 on xrun/failure.
static int advance(sim_t *s) {
  if (!s->running || s->paused) return 0;
  if (failed_now(s)) {
    // Stall: nothing more is played, yet the timer still fires, so the writer keeps waking to a
    // card that takes nothing.
    if (s->fail_mode == 3) return 0;
    if (s->fail_mode == 5) {  // a stalled device whose descriptor goes quiet too
      struct itimerspec off = {{0, 0}, {0, 0}};
      timerfd_settime(s->tfd, 0, &off, NULL);
      return 0;
    }
    if (s->fail_mode == 4) return -EPIPE;
    return s->fail_mode == 1 ? -ENODEV : -EIO;
  }
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  // Example: 0.1 s after start at 44100 Hz with hw0 0 gives a target of 4410 frames.
  double el = (t.tv_sec - s->t0.tv_sec) + (t.tv_nsec - s->t0.tv_nsec) / 1e9;
  uint64_t target = s->hw0 + (uint64_t)(el * s->io.rate);
  int xrun = 0;
  // The card cannot play frames not yet written. Reaching appl is an underrun, reported after the
  // frames up to it are emitted.
  if (target > s->appl) {
    target = s->appl;
    xrun = 1;
  }
  // This caps play so total_played stops exactly at fail_after. With fail_after 4410, total 4000
  // and hw 4000, the cap is 4410, and failed_now holds on the next call.
  if (s->fail_mode && s->fail_after >= 0) {
    uint64_t lim = s->hw + (uint64_t)(s->fail_after - (long long)s->total_played);
    if (target > lim) target = lim;
  }
  // The ring is copied out in at most two pieces per pass, splitting where pos wraps to the
  // buffer's start.
  while (s->hw < target) {
    size_t pos = s->hw % s->io.buffer_size;
    size_t n = s->io.buffer_size - pos;
    if (n > target - s->hw) n = target - s->hw;
    fwrite(s->ring + pos * s->frame_bytes, s->frame_bytes, n, s->out);
    s->hw += n;
    s->total_played += n;
  }
  fflush(s->out);
  // Running is cleared, so later calls play nothing until a start after prepare.
  if (xrun) {
    logf_(s, "underrun hw=%llu total=%llu", (unsigned long long)s->hw, (unsigned long long)s->total_played);
    s->running = 0;
    return -EPIPE;
  }
  return 0;
}

static int sim_start(snd_pcm_ioplug_t *io) {
  sim_t *s = io->private_data;
  clock_gettime(CLOCK_MONOTONIC, &s->t0);
  // The pointer continues from hw rather than zero, so a start after an unpause or a restart keeps
  // its place.
  s->hw0 = s->hw;
  s->running = 1;
  s->paused = 0;
  s->started = 1;
  logf_(s, "start appl=%llu hw=%llu total=%llu", (unsigned long long)s->appl, (unsigned long long)s->hw,
        (unsigned long long)s->total_played);
  return 0;
}

static int sim_stop(snd_pcm_ioplug_t *io) {
  sim_t *s = io->private_data;
  held(s, "stop");
  // Play is brought up to date first, so "lost" counts only written frames the stop keeps from
  // being heard.
  advance(s);
  logf_(s, "stop appl=%llu hw=%llu lost=%llu total=%llu", (unsigned long long)s->appl, (unsigned long long)s->hw,
        (unsigned long long)(s->appl - s->hw), (unsigned long long)s->total_played);
  s->running = 0;
  return 0;
}

static snd_pcm_sframes_t sim_pointer(snd_pcm_ioplug_t *io) {
  sim_t *s = io->private_data;
  ++s->pointer_asks;
  int r = advance(s);
  if (r < 0) {
    if (r == -ENODEV) snd_pcm_ioplug_set_state(io, SND_PCM_STATE_DISCONNECTED);
    return r;
  }
  // The position is reported modulo the boundary once sw_params set one, and modulo the buffer
  // size before that.
  return s->boundary ? (snd_pcm_sframes_t)(s->hw % s->boundary) : (snd_pcm_sframes_t)(s->hw % io->buffer_size);
}

static snd_pcm_sframes_t sim_transfer(snd_pcm_ioplug_t *io, const snd_pcm_channel_area_t *areas, snd_pcm_uframes_t offset,
                                      snd_pcm_uframes_t size) {
  sim_t *s = io->private_data;
  // Only the enodev and eio modes fail writes; stall, quiet and xrun act through advance()
  // instead.
  if (failed_now(s) && (s->fail_mode == 1 || s->fail_mode == 2)) {
    logf_(s, "transfer fails");
    if (s->fail_mode == 1) snd_pcm_ioplug_set_state(io, SND_PCM_STATE_DISCONNECTED);
    return s->fail_mode == 1 ? -ENODEV : -EIO;
  }
  // The access is interleaved, so area 0 holds every channel. Its first and step are in bits,
  // hence the division by 8.
  const unsigned char *src = (const unsigned char *)areas[0].addr + (areas[0].first + offset * areas[0].step) / 8;
  for (snd_pcm_uframes_t i = 0; i < size; ++i) {
    // Frames go into the ring at appl modulo the buffer size, so the write wraps the same way play
    // reads.
    size_t pos = (s->appl + i) % io->buffer_size;
    memcpy(s->ring + pos * s->frame_bytes, src + i * s->frame_bytes, s->frame_bytes);
  }
  s->appl += size;
  return size;
}

static int sim_prepare(snd_pcm_ioplug_t *io) {
  sim_t *s = io->private_data;
  held(s, "prepare");
  logf_(s, "prepare appl=%llu hw=%llu", (unsigned long long)s->appl, (unsigned long long)s->hw);
  // Positions restart at zero, while total_played keeps counting across prepares for the log and
  // fail_after.
  s->appl = s->hw = 0;
  s->running = 0;
  s->paused = 0;
  return 0;
}

static int sim_pause(snd_pcm_ioplug_t *io, int enable) {
  sim_t *s = io->private_data;
  held(s, enable ? "pause" : "unpause");
  if (enable) {
    // Frames the clock has passed are emitted before pausing, so the pause keeps what was already
    // heard.
    advance(s);
    s->paused = 1;
    logf_(s, "pause hw=%llu appl=%llu", (unsigned long long)s->hw, (unsigned long long)s->appl);
  } else {
    // The unpause restarts the clock from the current hw, so time spent paused is never counted as
    // played.
    clock_gettime(CLOCK_MONOTONIC, &s->t0);
    s->hw0 = s->hw;
    s->paused = 0;
    logf_(s, "unpause hw=%llu appl=%llu", (unsigned long long)s->hw, (unsigned long long)s->appl);
  }
  return 0;
}

static int sim_sw_params(snd_pcm_ioplug_t *io, snd_pcm_sw_params_t *params) {
  sim_t *s = io->private_data;
  // Only the boundary is kept; the start threshold and avail_min are read just for the log.
  snd_pcm_uframes_t b = 0, st = 0, am = 0;
  snd_pcm_sw_params_get_boundary(params, &b);
  snd_pcm_sw_params_get_start_threshold(params, &st);
  snd_pcm_sw_params_get_avail_min(params, &am);
  s->boundary = b;
  logf_(s, "sw_params boundary=%lu start_threshold=%lu avail_min=%lu", b, st, am);
  return 0;
}

static int sim_hw_params(snd_pcm_ioplug_t *io, snd_pcm_hw_params_t *params) {
  (void)params;
  sim_t *s = io->private_data;
  // Example: S16_LE stereo is 16/8*2 = 4 bytes per frame.
  s->frame_bytes = snd_pcm_format_physical_width(io->format) / 8 * io->channels;
  // The ring is remade on each hw_params, with its size tied to the new buffer.
  free(s->ring);
  s->ring = calloc(io->buffer_size, s->frame_bytes);
  // The files are opened once per open. The sequence is the first number whose raw file does not
  // yet exist, so each open of the same card writes PATH.0, PATH.1 and so on.
  if (!s->out) {
    char p[4096];
    for (s->seq = 0;; ++s->seq) {
      snprintf(p, sizeof p, "%s.%d.raw", s->path, s->seq);
      if (access(p, F_OK) != 0) break;
    }
    s->out = fopen(p, "wb");
    snprintf(p, sizeof p, "%s.%d.log", s->path, s->seq);
    s->log = fopen(p, "w");
  }
  logf_(s, "hw_params format=%s rate=%u channels=%u period=%lu buffer=%lu", snd_pcm_format_name(io->format), io->rate,
        io->channels, io->period_size, io->buffer_size);
  // One period in nanoseconds: 1102 frames at 44100 Hz gives 24988662 ns.
  long long ns = (long long)io->period_size * 1000000000LL / io->rate;
  struct itimerspec its = {{ns / 1000000000LL, ns % 1000000000LL}, {ns / 1000000000LL, ns % 1000000000LL}};
  timerfd_settime(s->tfd, 0, &its, NULL);
  return 0;
}

static int sim_poll_revents(snd_pcm_ioplug_t *io, struct pollfd *pfd, unsigned int nfds, unsigned short *revents) {
  (void)nfds;
  sim_t *s = io->private_data;
  uint64_t x;
  // Reading the timer clears its readiness; a read with nothing pending just fails, since the
  // timer is non-blocking.
  if (pfd[0].revents & POLLIN) (void)!read(s->tfd, &x, sizeof x);
  int r = advance(s);
  if (r < 0) {
    // As a card's driver does, the state says what went wrong: the next write reports it.
    snd_pcm_ioplug_set_state(io, r == -ENODEV ? SND_PCM_STATE_DISCONNECTED : SND_PCM_STATE_XRUN);
    *revents = POLLOUT | POLLERR;
    return 0;
  }
  // Room left in the ring. The writer is woken for writing only when at least a period fits.
  uint64_t avail = io->buffer_size - (s->appl - s->hw);
  *revents = (avail >= io->period_size) ? POLLOUT : 0;
  return 0;
}

static int sim_close(snd_pcm_ioplug_t *io) {
  sim_t *s = io->private_data;
  held(s, "close");
  logf_(s, "close total=%llu pointer_asks=%llu", (unsigned long long)s->total_played, (unsigned long long)s->pointer_asks);
  // Closing the lock descriptor below frees the busy_lock for the next open.
  if (s->out) fclose(s->out);
  if (s->log) fclose(s->log);
  if (s->lockfd >= 0) close(s->lockfd);
  close(s->tfd);
  free(s->ring);
  free(s->path);
  free(s->hold_path);
  free(s);
  return 0;
}

static const snd_pcm_ioplug_callback_t cb_pause = {
    .start = sim_start, .stop = sim_stop, .pointer = sim_pointer, .transfer = sim_transfer, .close = sim_close,
    .hw_params = sim_hw_params, .sw_params = sim_sw_params, .prepare = sim_prepare, .pause = sim_pause,
    .poll_revents = sim_poll_revents,
};
// This table has no pause callback, for nopause cards.
static const snd_pcm_ioplug_callback_t cb_nopause = {
    .start = sim_start, .stop = sim_stop, .pointer = sim_pointer, .transfer = sim_transfer, .close = sim_close,
    .hw_params = sim_hw_params, .sw_params = sim_sw_params, .prepare = sim_prepare,
    .poll_revents = sim_poll_revents,
};

SND_PCM_PLUGIN_DEFINE_FUNC(tavoro_paced_card) {
  (void)root;
  snd_config_iterator_t i, next;
  const char *path = NULL, *fmt = NULL, *lock = NULL, *failmode = NULL, *hold = NULL;
  long pow2 = 0;
  long rate = 0, channels = 0, fail_after = -1, open_error = 0, nopause = 0;
  snd_config_for_each(i, next, conf) {
    snd_config_t *n = snd_config_iterator_entry(i);
    const char *id;
    if (snd_config_get_id(n, &id) < 0) continue;
    // Keys that ALSA's own configuration carries are skipped; any other unknown key fails the
    // open.
    if (!strcmp(id, "comment") || !strcmp(id, "type") || !strcmp(id, "hint")) continue;
    if (!strcmp(id, "file")) snd_config_get_string(n, &path);
    else if (!strcmp(id, "format")) snd_config_get_string(n, &fmt);
    else if (!strcmp(id, "busy_lock")) snd_config_get_string(n, &lock);
    else if (!strcmp(id, "hold_lock")) snd_config_get_string(n, &hold);
    else if (!strcmp(id, "fail_mode")) snd_config_get_string(n, &failmode);
    else if (!strcmp(id, "rate")) snd_config_get_integer(n, &rate);
    else if (!strcmp(id, "channels")) snd_config_get_integer(n, &channels);
    else if (!strcmp(id, "fail_after")) snd_config_get_integer(n, &fail_after);
    else if (!strcmp(id, "open_error")) snd_config_get_integer(n, &open_error);
    else if (!strcmp(id, "nopause")) snd_config_get_integer(n, &nopause);
    else if (!strcmp(id, "pow2")) snd_config_get_integer(n, &pow2);
    else {
      SNDERR("Unknown field %s", id);
      return -EINVAL;
    }
  }
  // The option is a positive errno, returned negated as ALSA expects.
  if (open_error) return -open_error;
  if (!path) return -EINVAL;
  int lockfd = -1;
  if (lock) {
    lockfd = open(lock, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockfd < 0) return -errno;
    if (flock(lockfd, LOCK_EX | LOCK_NB) < 0) {
      close(lockfd);
      return -EBUSY;
    }
  }
  sim_t *s = calloc(1, sizeof *s);
  s->path = strdup(path);
  s->hold_path = hold ? strdup(hold) : NULL;
  s->lockfd = lockfd;
  s->nopause = nopause;
  s->fail_after = fail_after;
  // Any fail_mode name other than the four listed means xrun. A fail_after given without a mode
  // fails as enodev.
  if (failmode) s->fail_mode = !strcmp(failmode, "enodev") ? 1 : !strcmp(failmode, "eio") ? 2 : !strcmp(failmode, "stall") ? 3 : !strcmp(failmode, "quiet") ? 5 : 4;
  else if (fail_after >= 0) s->fail_mode = 1;
  s->tfd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  s->io.version = SND_PCM_IOPLUG_VERSION;
  s->io.name = "tavoro_paced_card";
  // The ioplug layer is asked to handle the boundary and to use the monotonic clock, matching
  // advance().
  s->io.flags = SND_PCM_IOPLUG_FLAG_BOUNDARY_WA | SND_PCM_IOPLUG_FLAG_MONOTONIC;
  s->io.poll_fd = s->tfd;
  s->io.poll_events = POLLIN;
  // No mmap: every write goes through sim_transfer into the ring.
  s->io.mmap_rw = 0;
  s->io.callback = nopause ? &cb_nopause : &cb_pause;
  s->io.private_data = s;
  int err = snd_pcm_ioplug_create(&s->io, name, stream, mode);
  if (err < 0) return err;
  static const unsigned int access_list[] = {SND_PCM_ACCESS_RW_INTERLEAVED, SND_PCM_ACCESS_MMAP_INTERLEAVED};
  unsigned int formats[] = {SND_PCM_FORMAT_U8, SND_PCM_FORMAT_S16_LE, SND_PCM_FORMAT_S24_3LE, SND_PCM_FORMAT_S32_LE,
                            SND_PCM_FORMAT_FLOAT_LE};
  unsigned int nformats = 5;
  // A format option narrows the list to that one format.
  if (fmt) {
    formats[0] = snd_pcm_format_value(fmt);
    nformats = 1;
  }
  snd_pcm_ioplug_set_param_list(&s->io, SND_PCM_IOPLUG_HW_ACCESS, 2, access_list);
  snd_pcm_ioplug_set_param_list(&s->io, SND_PCM_IOPLUG_HW_FORMAT, nformats, formats);
  // Without options, 1 to 8 channels and 4000 to 192000 Hz are allowed; a fixed value leaves
  // exactly one.
  snd_pcm_ioplug_set_param_minmax(&s->io, SND_PCM_IOPLUG_HW_CHANNELS, channels ? channels : 1, channels ? channels : 8);
  snd_pcm_ioplug_set_param_minmax(&s->io, SND_PCM_IOPLUG_HW_RATE, rate ? rate : 4000, rate ? rate : 192000);
  static unsigned int period_bytes[1024];
  // Period sizes in 128-byte steps, from 128 to 131072, are offered when the rate is fixed.
  for (int k = 0; k < 1024; ++k) period_bytes[k] = 128 * (k + 1);
  static const unsigned int pow2_bytes[] = {256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536};
  // The pow2 option offers only the nine powers of two from 256 to 65536 bytes.
  if (pow2) snd_pcm_ioplug_set_param_list(&s->io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 9, pow2_bytes);
  else if (rate) snd_pcm_ioplug_set_param_list(&s->io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 1024, period_bytes);
  else snd_pcm_ioplug_set_param_minmax(&s->io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20);
  // From 2 to 64 periods, in a buffer of 256 bytes to 4 MiB.
  snd_pcm_ioplug_set_param_minmax(&s->io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64);
  snd_pcm_ioplug_set_param_minmax(&s->io, SND_PCM_IOPLUG_HW_BUFFER_BYTES, 256, 4 << 20);
  *pcmp = s->io.pcm;
  return 0;
}

// Exports the entry point under the name the pcm_type configuration loads.
SND_PCM_PLUGIN_SYMBOL(tavoro_paced_card);
