// Moving pictures natively: video files, animated GIF and APNG through
// FFmpeg's libraries, animated WebP through libwebpdemux (Debian's FFmpeg
// does not decode WebP animations). Both are opened with dlopen the first
// time a moving picture needs them, so a still pays nothing for them.
#include "imaging/frame_source.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}
#include <webp/demux.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "imaging/animation_header.h"
#include "imaging/file_handle.h"
#include "imaging/shared_library_linux.h"

namespace {

// Each list names functions under the library that exports them, because each name is looked up in
// that one library alone. A new FFmpeg call needs its name added here. Inline helpers from the
// headers, such as av_q2d and av_inv_q, need no entry.
#define GW_AVFORMAT_FUNCTIONS(F)                                                                                 \
  F(avformat_open_input) F(avformat_find_stream_info) F(av_find_best_stream) F(av_read_frame) F(av_seek_frame) \
  F(avformat_close_input)
#define GW_AVCODEC_FUNCTIONS(F)                                                                                  \
  F(avcodec_alloc_context3) F(avcodec_parameters_to_context) F(avcodec_open2) F(avcodec_send_packet)           \
  F(avcodec_receive_frame) F(avcodec_flush_buffers) F(avcodec_free_context) F(av_packet_alloc) F(av_packet_free) \
  F(av_packet_unref)
#define GW_AVUTIL_FUNCTIONS(F) \
  F(av_frame_alloc) F(av_frame_free) F(av_frame_unref) F(av_dict_set) F(av_dict_free) F(av_log_set_level) F(av_pix_fmt_desc_get)
#define GW_SWSCALE_FUNCTIONS(F) F(sws_getCachedContext) F(sws_scale) F(sws_freeContext)
// The two names ending in Internal are the exported ones; the public WebPAnimDecoderOptionsInit
// and WebPAnimDecoderNew are inline wrappers in the header that pass the ABI version, so the calls
// below pass it themselves.
#define GW_WEBP_FUNCTIONS(F)                                                                            \
  F(WebPAnimDecoderOptionsInitInternal) F(WebPAnimDecoderNewInternal) F(WebPAnimDecoderGetInfo)          \
  F(WebPAnimDecoderHasMoreFrames) F(WebPAnimDecoderGetNext) F(WebPAnimDecoderReset) F(WebPAnimDecoderDelete)

struct FfmpegFunctions {
  GW_AVFORMAT_FUNCTIONS(GW_DECLARE_SHARED_FUNCTION)
  GW_AVCODEC_FUNCTIONS(GW_DECLARE_SHARED_FUNCTION)
  GW_AVUTIL_FUNCTIONS(GW_DECLARE_SHARED_FUNCTION)
  GW_SWSCALE_FUNCTIONS(GW_DECLARE_SHARED_FUNCTION)
};
struct WebpFunctions {
  GW_WEBP_FUNCTIONS(GW_DECLARE_SHARED_FUNCTION)
};

// FFmpeg's four libraries, their functions in one table.
struct FfmpegLibraries {
  SharedLibrary avutil, swscale, avcodec, avformat;
  FfmpegFunctions functions;
  std::string error;
};

// Opened once for the process, never closed; nothing when a library or a
// function is missing.
const FfmpegFunctions* Ffmpeg(std::string& error) {
  // The object is made on the first call and deliberately left on the heap, so no destructor
  // unloads the libraries while the process exits. Static initialization also makes a simultaneous
  // first call wait. A failure is kept too: later calls return the same error without trying
  // again.
  static const FfmpegLibraries& opened = *[] {
    auto* all = new FfmpegLibraries;
    // libavutil comes first because the other three depend on it. The number in each name is the
    // ABI version and must match the headers compiled against, since the code below reads fields
    // of FFmpeg's structs directly.
    all->avutil = OpenSharedLibrary("libavutil.so.57", all->error);
    all->swscale = OpenSharedLibrary("libswscale.so.6", all->error);
    all->avcodec = OpenSharedLibrary("libavcodec.so.59", all->error);
    all->avformat = OpenSharedLibrary("libavformat.so.59", all->error);
    if (!all->error.empty()) return all;
// A generic lambda, because each function pointer has its own type.
#define GW_BIND_FROM(library) \
  [all](auto name, auto& function) { all->library.Bind(name, function, all->error); }
    const auto from_avutil = GW_BIND_FROM(avutil);
    const auto from_swscale = GW_BIND_FROM(swscale);
    const auto from_avcodec = GW_BIND_FROM(avcodec);
    const auto from_avformat = GW_BIND_FROM(avformat);
#undef GW_BIND_FROM
// The list entry serves twice: #name becomes the symbol to look up, and the bare name picks the
// table member that receives it.
#define GW_BIND_AVUTIL(name) from_avutil(#name, all->functions.name);
#define GW_BIND_SWSCALE(name) from_swscale(#name, all->functions.name);
#define GW_BIND_AVCODEC(name) from_avcodec(#name, all->functions.name);
#define GW_BIND_AVFORMAT(name) from_avformat(#name, all->functions.name);
    GW_AVUTIL_FUNCTIONS(GW_BIND_AVUTIL)
    GW_SWSCALE_FUNCTIONS(GW_BIND_SWSCALE)
    GW_AVCODEC_FUNCTIONS(GW_BIND_AVCODEC)
    GW_AVFORMAT_FUNCTIONS(GW_BIND_AVFORMAT)
    if (all->error.empty()) all->functions.av_log_set_level(AV_LOG_QUIET);  // errors are ours to word
    return all;
  }();
  if (!opened.error.empty()) {
    error = opened.error;
    return nullptr;
  }
  return &opened.functions;
}

const WebpFunctions* Webp(std::string& error) {
  static const BoundLibrary<WebpFunctions>& opened = *new BoundLibrary<WebpFunctions>(
      OpenBoundLibrary<WebpFunctions>("libwebpdemux.so.2", [](BoundLibrary<WebpFunctions>& bound) {
        GW_WEBP_FUNCTIONS(GW_BIND_SHARED_FUNCTION)
      }));
  return opened.Get(error);
}

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The reader passed on seeks before each read, so offsets may be asked for in any order, and a
// short read counts as a failure. A file that cannot be opened gives nothing, the same as one
// without a known animation header.
std::optional<AnimationHeader> HeaderOf(const std::string& path) {
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  return ReadAnimationHeader([&file](std::uint64_t offset, std::span<std::uint8_t> out) {
    return std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fread(out.data(), 1, out.size(), file.get()) == out.size();
  });
}

// Still formats the still decoders read, known by their first bytes: they
// never go to FFmpeg, which would take them for one-frame videos.
bool IsStillFile(const std::string& path) {
  FileHandle file(std::fopen(path.c_str(), "rb"));
  std::array<std::uint8_t, 4> m{};
  if (!file || std::fread(m.data(), 1, m.size(), file.get()) != m.size()) return true;  // too short to move
  // TIFF stores its 42 as a 16-bit number in the byte order the mark announces, so it is the third
  // byte after "II" and the fourth after "MM".
  return (m[0] == 0xFF && m[1] == 0xD8) || (m[0] == 'B' && m[1] == 'M') ||
         (m[0] == 0 && m[1] == 0 && (m[2] == 1 || m[2] == 2) && m[3] == 0) ||
         (m[0] == 'I' && m[1] == 'I' && m[2] == 42) || (m[0] == 'M' && m[1] == 'M' && m[3] == 42) ||
         (m[0] == 'P' && m[1] >= '1' && m[1] <= '7');
}

// Colors with alpha over white, as stills are shown.
void BlendRowsOnWhite(const std::uint8_t* bgra, std::size_t bgra_stride, PixelBuffer& out) {
  // Rows are found by stride on both sides, as either may be longer than its pixels. The source
  // moves 4 bytes a pixel and the target 3, because alpha is used up by the blend.
  for (std::uint32_t y = 0; y < out.height(); ++y) {
    const std::uint8_t* p = bgra + y * bgra_stride;
    std::uint8_t* q = out.data() + y * out.stride();
    for (std::uint32_t x = 0; x < out.width(); ++x, p += 4, q += 3) {
      q[0] = static_cast<std::uint8_t>(OnWhite(p[0], p[3]));
      q[1] = static_cast<std::uint8_t>(OnWhite(p[1], p[3]));
      q[2] = static_cast<std::uint8_t>(OnWhite(p[2], p[3]));
    }
  }
}

// Keeps a buffer that already has the right size, so a run of equal frames allocates nothing new.
// When allocation fails the frame's old buffer stays as it was.
bool EnsureBuffer(MovingFrame& frame, std::uint32_t width, std::uint32_t height) {
  if (frame.pixels.data() && frame.pixels.width() == width && frame.pixels.height() == height) return true;
  auto buffer = PixelBuffer::Allocate(width, height);
  if (!buffer) return false;
  frame.pixels = std::move(*buffer);
  return true;
}

// Owners of FFmpeg's handles, each freed by its own function.
struct FormatCloser {
  const FfmpegFunctions* f;
  void operator()(AVFormatContext* c) const { f->avformat_close_input(&c); }
};
struct CodecFreer {
  const FfmpegFunctions* f;
  void operator()(AVCodecContext* c) const { f->avcodec_free_context(&c); }
};
struct PacketFreer {
  const FfmpegFunctions* f;
  void operator()(AVPacket* p) const { f->av_packet_free(&p); }
};
struct FrameFreer {
  const FfmpegFunctions* f;
  void operator()(AVFrame* p) const { f->av_frame_free(&p); }
};
struct ScalerFreer {
  const FfmpegFunctions* f;
  void operator()(SwsContext* c) const { f->sws_freeContext(c); }
};

// A frame decoded and timed, before its duration is known.
struct TimedFrame {
  MovingFrame frame;
  // True while the frame is decoded but not yet handed to the caller; when false, the buffer is
  // merely spare storage for the next decode.
  bool held = false;
};

// FFmpeg's demuxing and decoding loop, one frame at a time: packets of the
// best video stream sent to its decoder, frames received, the decoder
// flushed at the end of the file.
class FfmpegFrames : public FrameSource {
 public:
  // Opens nothing. Open must succeed before any other method is called, since Duration, Next and
  // the rest use the handles it fills in.
  FfmpegFrames(const FfmpegFunctions& f, std::string path, int loop_count)
      : f_(f), path_(std::move(path)), loop_count_(loop_count), format_(nullptr, {&f}), codec_(nullptr, {&f}),
        packet_(nullptr, {&f}), decoded_(nullptr, {&f}), scaler_(nullptr, {&f}) {}

  // Sizes are checked as the file declares them, before the decoder is set up. The steps depend on
  // each other: the stream is chosen from the probed file, and the decoder is configured from that
  // stream's parameters.
  bool Open(std::string& error) {
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    // GIF delays as the file has them; ShownGifDelay applies the browsers' rule.
    f_.av_dict_set(&options, "min_delay", "0", 0);
    const int opened = f_.avformat_open_input(&format, path_.c_str(), nullptr, &options);
    // FFmpeg leaves options it did not recognize in the dictionary (min_delay means nothing to a
    // video container), so it is freed whether or not the file opened.
    f_.av_dict_free(&options);
    if (opened < 0) return Fail("cannot read " + FileName(path_) + " as a moving picture", error);
    // Owned from here on, so each later failure closes the file through format_. After a failed
    // open there is nothing to own.
    format_.reset(format);
    if (f_.avformat_find_stream_info(format, nullptr) < 0) {
      return Fail(FileName(path_) + ": cannot find the streams of the file", error);
    }
    const AVCodec* decoder = nullptr;
    stream_ = f_.av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream_ < 0 || !decoder) return Fail(FileName(path_) + " has no video stream that can be decoded", error);
    const AVCodecParameters* parameters = format->streams[stream_]->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0 ||
        ExceedsImageLimits(static_cast<std::uint32_t>(parameters->width),
                           static_cast<std::uint32_t>(parameters->height))) {
      return Fail(FileName(path_) + ": the frames are too large (" + std::to_string(parameters->width) + " x " +
                      std::to_string(parameters->height) + ")",
                  error);
    }
    width_ = parameters->width;
    height_ = parameters->height;
    codec_.reset(f_.avcodec_alloc_context3(decoder));
    packet_.reset(f_.av_packet_alloc());
    decoded_.reset(f_.av_frame_alloc());
    if (!codec_ || !packet_ || !decoded_ || f_.avcodec_parameters_to_context(codec_.get(), parameters) < 0) {
      return Fail(FileName(path_) + ": out of memory", error);
    }
    codec_->err_recognition |= AV_EF_EXPLODE;  // a decoding error ends the file rather than being hidden
    codec_->thread_count = 0;                  // as many as the machine has
    AVDictionary* codec_options = nullptr;
    // The check above covers the declared size; this limit makes the decoder itself refuse a
    // bigger frame found later in the stream.
    f_.av_dict_set(&codec_options, "max_pixels", std::to_string(kMaxImagePixels).c_str(), 0);
    const int codec_opened = f_.avcodec_open2(codec_.get(), decoder, &codec_options);
    f_.av_dict_free(&codec_options);
    if (codec_opened < 0) return Fail(FileName(path_) + ": cannot decode its video", error);
    const char* name = format->iformat->name;
    gif_ = std::strcmp(name, "gif") == 0;
    animation_ = gif_ || std::strcmp(name, "apng") == 0;
    time_base_ = av_q2d(format->streams[stream_]->time_base);
    const AVRational rate = format->streams[stream_]->avg_frame_rate;
    // The fallback length of a frame that carries no duration: the inverse of the average rate, so
    // 25/1 gives 0.04 seconds, or a tenth of a second when the rate is unknown.
    frame_period_ = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 0.1;
    return true;
  }

  int width() const override { return width_; }
  int height() const override { return height_; }
  // The container counts in units of AV_TIME_BASE, a million to the second: 2,500,000 becomes 2.5.
  double Duration() const override {
    return format_->duration == AV_NOPTS_VALUE ? -1.0 : static_cast<double>(format_->duration) / AV_TIME_BASE;
  }
  int LoopCount() const override { return animation_ ? loop_count_ : 1; }
  // GIF and APNG are excluded, so Seek reaches a place in them by starting over and decoding
  // forward. A video needs a seekable input and a known length.
  bool CanSeek() const override {
    return !animation_ && format_->pb && (format_->pb->seekable & AVIO_SEEKABLE_NORMAL) && Duration() > 0;
  }

  // Gets to a point at or before the wanted time, either by reopening or by jumping, then decodes
  // forward until a frame is late enough. That frame stays in ahead_ for Next. With 0 or less
  // nothing is decoded here.
  bool Seek(double seconds, std::string& error) override {
    if (seconds <= 0 || !CanSeek()) {
      // Back to the start by opening the file again: every container can.
      FfmpegFrames fresh(f_, path_, loop_count_);
      // Opened beside the current source, so if this fails the handles in use are untouched.
      if (!fresh.Open(error)) return false;
      Adopt(fresh);
    } else {
      // Times given out count from the first frame, so its stamp is added back before converting
      // to stream units: 10 seconds with a first stamp of 1.4 and a time base of 1/90000 is about
      // 1,026,000. The backward flag lands on a key frame at or before that, which decoding needs
      // as its starting point.
      const auto target = static_cast<std::int64_t>((seconds + first_time_) / time_base_);
      if (f_.av_seek_frame(format_.get(), stream_, target, AVSEEK_FLAG_BACKWARD) < 0) {
        return Fail(FileName(path_) + ": cannot seek in the file", error);
      }
      // Drops frames the decoder still holds from the old position, and lets it accept packets
      // again if it had been drained.
      f_.avcodec_flush_buffers(codec_.get());
      ahead_.held = false;
      draining_ = ended_ = false;
    }
    // Frames shown before the time asked for are decoded and passed over.
    while (seconds > 0) {
      // An empty error means the file ended before the time asked for. That counts as success, and
      // the following Next reports the end.
      if (!ahead_.held && !Decode(ahead_, error)) return error.empty() || Fail(error, error);
      // The microsecond of tolerance keeps rounding from skipping the wanted frame. With frames at
      // 0, 0.04 and 0.08, asking for 0.04 stops at the second and asking for 0.05 stops at the
      // third.
      if (ahead_.frame.time + 1e-6 >= seconds) break;
      ahead_.held = false;
    }
    return true;
  }

  // Works one frame ahead, because a frame's duration is known once the next one's time is. Frames
  // at 0, 0.04 and 0.1 get durations of 0.04 and 0.06, and the last gets its own stated length.
  bool Next(MovingFrame& frame, std::string& error) override {
    error.clear();
    if (!ahead_.held && !Decode(ahead_, error)) return false;
    // A swap rather than a copy: the caller's previous buffer goes into ahead_ and is filled by
    // the next decode, so two buffers alternate when the caller passes the same frame each time.
    std::swap(frame, ahead_.frame);
    ahead_.held = false;
    std::string later_error;
    if (Decode(ahead_, later_error)) {
      frame.duration = std::max(0.0, ahead_.frame.time - frame.time);
    } else {
      // The failed decode did not reach the point where Take sets last_duration_, so it still
      // belongs to the frame being returned.
      frame.duration = last_duration_;
      // The error comes with the next call, after this good frame.
      pending_error_ = later_error;
    }
    return true;
  }

 private:
  static bool Fail(const std::string& message, std::string& error) {
    error = message;
    return false;
  }

  // Takes over another source's open file (a move of every handle).
  void Adopt(FfmpegFrames& other) {
    // Each move assignment frees the handle held until now. Clearing held drops the look-ahead
    // frame of the old position but keeps its buffer.
    format_ = std::move(other.format_);
    codec_ = std::move(other.codec_);
    packet_ = std::move(other.packet_);
    decoded_ = std::move(other.decoded_);
    scaler_ = std::move(other.scaler_);
    stream_ = other.stream_;
    ahead_.held = false;
    draining_ = ended_ = false;
    next_index_ = 0;
    gif_clock_ = 0;
    first_time_ = 0;
    have_first_ = false;
    pending_error_.clear();
  }

  // One decoded frame into `out`: true; false at the end (error empty) or
  // on a failure.
  bool Decode(TimedFrame& out, std::string& error) {
    // Must come before the ended_ test: the failure that left this message has already set ended_,
    // and the message would otherwise be lost.
    if (!pending_error_.empty()) {
      error = pending_error_;
      pending_error_.clear();
      ended_ = true;
      return false;
    }
    if (ended_) return false;
    // Asks the decoder for a frame first and feeds it a packet when it answers EAGAIN, since one
    // packet may yield no frame or several. The loop ends with a frame, the end of the file or an
    // error.
    for (;;) {
      const int received = f_.avcodec_receive_frame(codec_.get(), decoded_.get());
      if (received == 0) {
        const bool corrupt = (decoded_->flags & AV_FRAME_FLAG_CORRUPT) || decoded_->decode_error_flags != 0;
        // Take copies the pixels out, so it has to run before the unref below gives them back.
        const bool taken = !corrupt && Take(out, error);
        f_.av_frame_unref(decoded_.get());
        if (corrupt) return Damaged(error);
        if (!taken) ended_ = true;
        return taken;
      }
      if (received == AVERROR_EOF) {
        ended_ = true;
        return false;
      }
      if (received != AVERROR(EAGAIN)) return Damaged(error);
      // The decoder was already told that no more input is coming, so a request for more is
      // treated as the end instead of reading past it.
      if (draining_) {
        ended_ = true;
        return false;
      }
      const int read = f_.av_read_frame(format_.get(), packet_.get());
      // A read that fails with the input used up counts as the end, so frames still inside the
      // decoder are delivered. The null packet starts that draining.
      if (read == AVERROR_EOF || (read < 0 && format_->pb && format_->pb->eof_reached)) {
        draining_ = true;
        f_.avcodec_send_packet(codec_.get(), nullptr);
        continue;
      }
      if (read < 0) return Damaged(error);
      // Audio, subtitles and other streams are passed over, but their packets still have to be
      // released before the next read.
      if (packet_->stream_index != stream_) {
        f_.av_packet_unref(packet_.get());
        continue;
      }
      const int sent = f_.avcodec_send_packet(codec_.get(), packet_.get());
      // The decoder keeps its own reference to the data it accepted, so the packet can be released
      // whatever the result.
      f_.av_packet_unref(packet_.get());
      if (sent < 0 && sent != AVERROR(EAGAIN)) return Damaged(error);
    }
  }

  // Indexes start at 0, so next_index_ equals the number of the last good frame counted from 1:
  // after indexes 0 to 11 the message says frame 12.
  bool Damaged(std::string& error) {
    ended_ = true;
    error = FileName(path_) + ": the file is damaged after frame " + std::to_string(next_index_);
    return false;
  }

  // The decoded frame's pixels as the picture's blue, green and red, and its time.
  bool Take(TimedFrame& out, std::string& error) {
    const AVFrame& in = *decoded_;
    if (!EnsureBuffer(out.frame, static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_))) {
      error = FileName(path_) + ": out of memory";
      return false;
    }
    const AVPixFmtDescriptor* descriptor = f_.av_pix_fmt_desc_get(static_cast<AVPixelFormat>(in.format));
    const bool alpha = descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA);
    // The library either returns the same scaler or frees it and makes another when size or format
    // changed. Ownership is therefore given up with release() first; keeping it would free the old
    // one twice. The output size is fixed at width_ x height_, whatever this frame measures.
    scaler_.reset(f_.sws_getCachedContext(scaler_.release(), in.width, in.height, static_cast<AVPixelFormat>(in.format),
                                          width_, height_, alpha ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24,
                                          SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler_) {
      error = FileName(path_) + ": cannot convert the frames' pixels";
      return false;
    }
    // Alpha needs a detour through a 4-byte scratch picture, which is then blended. Opaque formats
    // are converted straight into the frame. Both targets are packed, so one plane is filled and
    // the other three stay null.
    if (alpha) {
      const std::size_t stride = static_cast<std::size_t>(width_) * 4;
      bgra_.resize(stride * height_);
      std::uint8_t* planes[4] = {bgra_.data()};
      int strides[4] = {static_cast<int>(stride)};
      f_.sws_scale(scaler_.get(), in.data, in.linesize, 0, in.height, planes, strides);
      BlendRowsOnWhite(bgra_.data(), stride, out.frame.pixels);
    } else {
      std::uint8_t* planes[4] = {out.frame.pixels.data()};
      int strides[4] = {static_cast<int>(out.frame.pixels.stride())};
      f_.sws_scale(scaler_.get(), in.data, in.linesize, 0, in.height, planes, strides);
    }
    const std::int64_t stamp = in.best_effort_timestamp;
    // Packet durations are in stream units: 3600 at 1/90000 is 0.04 seconds.
    const double own = in.pkt_duration > 0 ? static_cast<double>(in.pkt_duration) * time_base_ : frame_period_;
    // The file's own stamps are not used for a GIF, because they add up the raw delays. Three
    // frames with a delay of 0 are shown at 0, 0.1 and 0.2.
    if (gif_) {
      // The delays as shown, added up: a 0 ms frame takes its 100 ms.
      out.frame.time = gif_clock_;
      last_duration_ = ShownGifDelay(own);
      gif_clock_ += last_duration_;
    } else {
      double time = stamp == AV_NOPTS_VALUE ? last_time_ + last_duration_ : static_cast<double>(stamp) * time_base_;
      // Some files start at a stamp other than 0. The first one is taken off all of them, so
      // stamps of 1.4 and 1.44 become 0 and 0.04.
      if (!have_first_) first_time_ = time;
      have_first_ = true;
      time -= first_time_;
      out.frame.time = std::max(time, last_time_);
      last_duration_ = own;
    }
    last_time_ = out.frame.time;
    out.frame.index = next_index_++;
    out.held = true;
    return true;
  }

  const FfmpegFunctions& f_;
  std::string path_;
  int loop_count_ = 1;
  std::unique_ptr<AVFormatContext, FormatCloser> format_;
  std::unique_ptr<AVCodecContext, CodecFreer> codec_;
  std::unique_ptr<AVPacket, PacketFreer> packet_;
  std::unique_ptr<AVFrame, FrameFreer> decoded_;
  std::unique_ptr<SwsContext, ScalerFreer> scaler_;
  // Scratch for pictures with alpha, kept between frames to save an allocation each time.
  std::vector<std::uint8_t> bgra_;
  int stream_ = -1;
  int width_ = 0;
  int height_ = 0;
  bool gif_ = false;
  bool animation_ = false;
  // Seconds per unit of the stream's time stamps.
  double time_base_ = 0;
  double frame_period_ = 0.1;
  TimedFrame ahead_;
  // Set once the end of the input has been announced to the decoder; frames may still come out.
  // ended_ is set when none will.
  bool draining_ = false;
  bool ended_ = false;
  long long next_index_ = 0;
  double gif_clock_ = 0;
  double first_time_ = 0;
  bool have_first_ = false;
  double last_time_ = 0;
  double last_duration_ = 0;
  // A failure met while looking ahead, held back until the good frame before it has been
  // delivered.
  std::string pending_error_;
};

struct AnimDecoderDeleter {
  const WebpFunctions* f;
  void operator()(WebPAnimDecoder* d) const { f->WebPAnimDecoderDelete(d); }
};

// An animated WebP: the file is held (the library decodes from memory), its
// frames made one at a time on the canvas, each with its end time.
class WebpFrames : public FrameSource {
 public:
  WebpFrames(const WebpFunctions& f, std::vector<std::uint8_t> bytes) : f_(f), bytes_(std::move(bytes)), decoder_(nullptr, {&f}) {}

  bool Open(const std::string& name, const AnimationHeader& header, std::string& error) {
    // Checked before the decoder exists, since it allocates the full canvas. OpenFrames leaves
    // this check for WebP to this method.
    if (header.width == 0 || ExceedsImageLimits(header.width, header.height)) {
      error = name + ": the frames are too large (" + std::to_string(header.width) + " x " +
              std::to_string(header.height) + ")";
      return false;
    }
    WebPAnimDecoderOptions options;
    if (!f_.WebPAnimDecoderOptionsInitInternal(&options, WEBP_DEMUX_ABI_VERSION)) return Fail(name, error);
    // The channel order BlendRowsOnWhite reads.
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    // Points into bytes_ without copying, so that vector must not change or move its storage while
    // the decoder lives.
    const WebPData data{bytes_.data(), bytes_.size()};
    decoder_.reset(f_.WebPAnimDecoderNewInternal(&data, &options, WEBP_DEMUX_ABI_VERSION));
    if (!decoder_ || !f_.WebPAnimDecoderGetInfo(decoder_.get(), &info_)) return Fail(name, error);
    name_ = name;
    return true;
  }

  int width() const override { return static_cast<int>(info_.canvas_width); }
  int height() const override { return static_cast<int>(info_.canvas_height); }
  double Duration() const override { return -1; }
  int LoopCount() const override { return static_cast<int>(info_.loop_count); }
  bool CanSeek() const override { return false; }

  // Rewinds and decodes up to the place. end_ms_ is also the start of the next frame, so with
  // frames of 100 ms, asking for 0.2 passes two and asking for 0.25 passes three. Running out of
  // frames is success, as the next call to Next reports the end.
  bool Seek(double seconds, std::string& error) override {
    f_.WebPAnimDecoderReset(decoder_.get());
    end_ms_ = 0;
    index_ = 0;
    MovingFrame passed;
    while (seconds > 0 && end_ms_ / 1000.0 <= seconds - 1e-6) {
      if (!Next(passed, error)) return error.empty();
    }
    return true;
  }

  // The library gives the time a frame ends, so its start is the end of the one before: ends of
  // 100 and 250 ms make the second frame start at 0.1 and last 0.15 seconds.
  bool Next(MovingFrame& frame, std::string& error) override {
    error.clear();
    if (!f_.WebPAnimDecoderHasMoreFrames(decoder_.get())) return false;
    std::uint8_t* canvas = nullptr;
    int end = 0;
    if (!f_.WebPAnimDecoderGetNext(decoder_.get(), &canvas, &end)) {
      error = name_ + ": the file is damaged after frame " + std::to_string(index_);
      return false;
    }
    if (!EnsureBuffer(frame, info_.canvas_width, info_.canvas_height)) {
      error = name_ + ": out of memory";
      return false;
    }
    // The canvas belongs to the decoder and is reused for the next frame, so its pixels are copied
    // out here.
    BlendRowsOnWhite(canvas, std::size_t{info_.canvas_width} * 4, frame.pixels);
    frame.time = end_ms_ / 1000.0;
    frame.duration = std::max(0, end - end_ms_) / 1000.0;
    frame.index = index_++;
    end_ms_ = end;
    return true;
  }

 private:
  bool Fail(const std::string& name, std::string& error) {
    error = "cannot read " + name + " as a moving picture";
    return false;
  }

  const WebpFunctions& f_;
  // Declared before decoder_, so it is destroyed after it; the decoder reads from this memory for
  // as long as it lives.
  std::vector<std::uint8_t> bytes_;
  std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder_;
  WebPAnimInfo info_{};
  std::string name_;
  int end_ms_ = 0;
  long long index_ = 0;
};

// Reads in chunks until nothing more comes, so the size need not be known beforehand. An empty
// file gives an empty vector, which differs from the nothing returned when it cannot be opened.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 65536> chunk;
  for (std::size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0;) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
  }
  return bytes;
}

// Demuxers of single pictures: FFmpeg takes a still for a one-frame video.
bool IsPictureDemuxer(const char* name) {
  const std::string_view n(name);
  // The length test comes first because a shorter name would make the unsigned subtraction wrap
  // around. "png_pipe" matches, "gif" does not.
  return n == "image2" || (n.size() > 5 && n.substr(n.size() - 5) == "_pipe");
}

}  // namespace

// Goes from cheap to costly: the animation header, the first four bytes, the container's header,
// and finally its packets. Whatever cannot be opened or recognized counts as not moving, and the
// reason is dropped.
bool IsMovingPicture(const std::string& path) {
  if (const auto header = HeaderOf(path)) return header->moving;
  if (IsStillFile(path)) return false;
  std::string error;
  const FfmpegFunctions* f = Ffmpeg(error);
  if (!f) return false;
  AVFormatContext* opened = nullptr;
  if (f->avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return false;
  const std::unique_ptr<AVFormatContext, FormatCloser> format(opened, {f});
  if (IsPictureDemuxer(format->iformat->name)) return false;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) return true;
  }
  // Streams found only by looking into the packets (MPEG-TS, some AVI).
  if (f->avformat_find_stream_info(format.get(), nullptr) < 0) return false;
  // No decoder is asked for, so a video that cannot be decoded still counts as moving, and
  // OpenFrames then explains the problem to the user.
  return f->av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) >= 0;
}

// WebP goes to its own library with the whole file in memory; anything else goes to FFmpeg, which
// reads from the path as it goes. A source whose Open fails is destroyed here, so the caller
// receives either a ready one or null.
std::unique_ptr<FrameSource> OpenFrames(const std::string& path, std::string& error) {
  const std::string name = FileName(path);
  const auto header = HeaderOf(path);
  // Before any library sees the file: a GIF's logical screen of 65535 x
  // 65535 would be allocated whole for every frame.
  if (header && (header->width == 0 || header->height == 0 || ExceedsImageLimits(header->width, header->height)) &&
      header->format != AnimationFormat::kWebp) {
    error = name + ": the frames are too large (" + std::to_string(header->width) + " x " +
            std::to_string(header->height) + ")";
    return nullptr;
  }
  if (header && header->format == AnimationFormat::kWebp) {
    const WebpFunctions* f = Webp(error);
    if (!f) return nullptr;
    auto bytes = ReadWholeFile(path);
    if (!bytes) {
      error = "cannot open " + name;
      return nullptr;
    }
    auto frames = std::make_unique<WebpFrames>(*f, std::move(*bytes));
    if (!frames->Open(name, *header, error)) return nullptr;
    return frames;
  }
  const FfmpegFunctions* f = Ffmpeg(error);
  if (!f) return nullptr;
  // The loop count comes from the animation header, as FfmpegFrames does not read it itself; a
  // file without such a header plays once.
  auto frames = std::make_unique<FfmpegFrames>(*f, path, header ? header->loop_count : 1);
  if (!frames->Open(error)) return nullptr;
  return frames;
}
