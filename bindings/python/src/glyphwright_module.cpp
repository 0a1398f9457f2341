// glyphwright._native: the C library's objects for Python, one class each.
// The picture types Python callers hand in (paths, bytes, PIL images, NumPy
// arrays) are sorted out in glyphwright/__init__.py; this file only carries
// calls and statuses across. Conversions run without the interpreter lock, so
// other Python threads go on meanwhile.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <glyphwright.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace py = pybind11;

namespace {

// A failed call: its status and the object's message. Raised in Python as
// glyphwright.Error with `status` set to the status's name.
struct CallError {
  gw_status status;
  std::string message;
};

const char* StatusName(gw_status status) {
  switch (status) {
    case GW_OK: return "ok";
    case GW_ERROR_NULL: return "null";
    case GW_ERROR_ARGUMENT: return "argument";
    case GW_ERROR_SIZE: return "size";
    case GW_ERROR_SYMBOLS: return "symbols";
    case GW_ERROR_FACE: return "face";
    case GW_ERROR_PICTURE: return "picture";
    case GW_ERROR_FILE: return "file";
    case GW_ERROR_STATE: return "state";
    case GW_CANCELLED: return "cancelled";
    case GW_ERROR_OUT_OF_MEMORY: return "out_of_memory";
    case GW_ERROR_INTERNAL: return "internal";
  }
  return "unknown";
}

// Throws CallError for a status other than GW_OK, with the message `object`
// keeps (or what the status means, when the object has none).
template <typename Object>
void Check(gw_status status, const Object* object, const char* (*message_of)(const Object*)) {
  if (status == GW_OK) return;
  const char* message = object ? message_of(object) : nullptr;
  throw CallError{status, message && *message ? message : gw_status_message(status)};
}

template <typename Object, void (*Free)(Object*)>
struct Freer {
  void operator()(Object* object) const { Free(object); }
};

// Owns one library object, made by `New`.
template <typename Object, gw_status (*New)(Object**), void (*Free)(Object*)>
std::unique_ptr<Object, Freer<Object, Free>> Make() {
  Object* made = nullptr;
  const gw_status status = New(&made);
  if (status != GW_OK) throw CallError{status, gw_status_message(status)};
  return std::unique_ptr<Object, Freer<Object, Free>>(made);
}

class Glyphs {
 public:
  Glyphs() : glyphs_(Make<gw_glyphs, gw_glyphs_new, gw_glyphs_free>()) {}
  void SetFace(const std::string& face) { Check(gw_glyphs_set_face(get(), face.c_str()), get(), gw_glyphs_message); }
  void SetSymbols(const std::string& expression) {
    Check(gw_glyphs_set_symbols(get(), expression.c_str()), get(), gw_glyphs_message);
  }
  void SetCharacters(const std::string& characters) {
    Check(gw_glyphs_set_characters(get(), characters.c_str()), get(), gw_glyphs_message);
  }
  std::size_t Count() const {
    std::size_t count = 0;
    Check(gw_glyphs_count(get(), &count), get(), gw_glyphs_message);
    return count;
  }
  gw_glyphs* get() const { return glyphs_.get(); }

 private:
  std::unique_ptr<gw_glyphs, Freer<gw_glyphs, gw_glyphs_free>> glyphs_;
};

class Options {
 public:
  Options() : options_(Make<gw_options, gw_options_new, gw_options_free>()) {}
  void SetSize(int columns, int rows, bool shrink_only) {
    Check(gw_options_set_size(get(), columns, rows, shrink_only), get(), gw_options_message);
  }
  void SetThreshold(int threshold) { Check(gw_options_set_threshold(get(), threshold), get(), gw_options_message); }
  void SetInvert(bool invert) { Check(gw_options_set_invert(get(), invert), get(), gw_options_message); }
  void SetColor(int mode, int cells) {
    Check(gw_options_set_color(get(), static_cast<gw_color_mode>(mode), static_cast<gw_color_cells>(cells)), get(),
          gw_options_message);
  }
  gw_options* get() const { return options_.get(); }

 private:
  std::unique_ptr<gw_options, Freer<gw_options, gw_options_free>> options_;
};

class Picture {
 public:
  Picture() : picture_(Make<gw_picture, gw_picture_new, gw_picture_free>()) {}
  // A path as the file system names it (os.fsencode), so that any bytes do.
  void LoadFile(const py::bytes& path) {
    const std::string name = path;
    Check(gw_picture_load_file(get(), name.c_str()), get(), gw_picture_message);
  }
  void LoadMemory(const py::buffer& bytes) {
    const py::buffer_info info = bytes.request();
    Check(gw_picture_load_memory(get(), info.ptr, static_cast<std::size_t>(info.size * info.itemsize)), get(),
          gw_picture_message);
  }
  std::pair<int, int> Size() const {
    int width = 0;
    int height = 0;
    Check(gw_picture_size(get(), &width, &height), get(), gw_picture_message);
    return {width, height};
  }
  gw_picture* get() const { return picture_.get(); }

 private:
  std::unique_ptr<gw_picture, Freer<gw_picture, gw_picture_free>> picture_;
};

// The progress callback of one conversion: a Python callable given
// (done, total), whose false result stops the conversion. An exception it
// raises stops it too and is raised again by the conversion.
struct Progress {
  py::object callable;
  std::optional<py::error_already_set> raised;

  static int Call(void* user, std::int64_t done, std::int64_t total) {
    auto* progress = static_cast<Progress*>(user);
    py::gil_scoped_acquire gil;
    try {
      const py::object answer = progress->callable(done, total);
      return answer.is_none() || answer.cast<bool>() ? 0 : 1;
    } catch (py::error_already_set& error) {
      progress->raised = std::move(error);
      return 1;
    }
  }
};

// Cells as a NumPy record: the code point, then the two colors.
py::dtype CellType() {
  py::list fields;
  for (const char* name : {"character", "foreground", "background"}) fields.append(py::make_tuple(name, "<u4"));
  return py::dtype::from_args(fields);
}

class Art {
 public:
  Art() : art_(Make<gw_art, gw_art_new, gw_art_free>()) {}

  // width x height pixels of `channels` bytes each (3: RGB, 4: RGBA),
  // `stride` bytes from row to row, read where they lie in `pixels`.
  void ConvertPixels(const Glyphs& glyphs, const Options& options, const py::buffer& pixels, int width, int height,
                     std::size_t stride, int channels, const py::object& progress) {
    const py::buffer_info info = pixels.request();
    // The buffer may be a view whose first byte is not the lowest (a NumPy
    // array with a negative stride is copied before it comes here).
    const std::size_t size = static_cast<std::size_t>(height > 0 ? stride * (height - 1) + width * channels : 0);
    const gw_pixel_format format = channels == 4 ? GW_PIXELS_RGBA : GW_PIXELS_RGB;
    Convert(progress, [&] {
      return gw_art_convert_pixels(get(), glyphs.get(), options.get(), info.ptr, size, width, height, stride, format);
    });
  }

  void ConvertPicture(const Glyphs& glyphs, const Options& options, const Picture& picture,
                      const py::object& progress) {
    Convert(progress, [&] { return gw_art_convert_picture(get(), glyphs.get(), options.get(), picture.get()); });
  }

  std::pair<int, int> Size() const {
    int columns = 0;
    int rows = 0;
    Check(gw_art_size(get(), &columns, &rows), get(), gw_art_message);
    return {columns, rows};
  }

  py::dict Details() const {
    int width = 0;
    int height = 0;
    int threshold = 0;
    Check(gw_art_details(get(), &width, &height, &threshold), get(), gw_art_message);
    gw_color_mode mode = GW_COLOR_NONE;
    Check(gw_art_color_mode(get(), &mode), get(), gw_art_message);
    py::dict details;
    details["width"] = width;
    details["height"] = height;
    details["threshold"] = threshold;
    details["color_mode"] = static_cast<int>(mode);
    return details;
  }

  py::array Cells() const {
    const auto [columns, rows] = Size();
    static_assert(sizeof(gw_cell) == 12, "the record type below is three 32-bit fields");
    py::array cells(CellType(), {rows, columns});
    Check(gw_art_cells(get(), static_cast<gw_cell*>(cells.mutable_data()), static_cast<std::size_t>(cells.size())),
          get(), gw_art_message);
    return cells;
  }

  py::bytes Format(int format, int encoding, int newline, int cell_scale, const std::optional<std::string>& title) {
    gw_bytes out{};
    gw_status status;
    {
      py::gil_scoped_release unlocked;
      status = gw_art_format(get(), static_cast<gw_format>(format), static_cast<gw_encoding>(encoding),
                             static_cast<gw_newline>(newline), cell_scale, title ? title->c_str() : nullptr, &out);
    }
    Check(status, get(), gw_art_message);
    const std::unique_ptr<gw_bytes, Freer<gw_bytes, gw_bytes_free>> owned(&out);
    return py::bytes(reinterpret_cast<const char*>(out.data), out.size);
  }

  gw_art* get() const { return art_.get(); }

 private:
  template <typename Call>
  void Convert(const py::object& callable, Call call) {
    Progress progress{callable, std::nullopt};
    const bool told = !callable.is_none();
    Check(gw_art_set_progress(get(), told ? &Progress::Call : nullptr, told ? &progress : nullptr), get(),
          gw_art_message);
    gw_status status;
    {
      py::gil_scoped_release unlocked;
      status = call();
    }
    gw_art_set_progress(get(), nullptr, nullptr);
    if (progress.raised) throw std::move(*progress.raised);
    Check(status, get(), gw_art_message);
  }

  std::unique_ptr<gw_art, Freer<gw_art, gw_art_free>> art_;
};

}  // namespace

PYBIND11_MODULE(_native, module) {
  module.doc() = "The Glyphwright C library's objects (use the glyphwright package instead)";
  static py::exception<CallError> error(module, "Error");
  py::register_exception_translator([](std::exception_ptr raised) {
    try {
      if (raised) std::rethrow_exception(raised);
    } catch (const CallError& failure) {
      // An instance made here, so that it can carry the status as well.
      py::object instance = py::reinterpret_borrow<py::object>(error.ptr())(failure.message);
      instance.attr("status") = StatusName(failure.status);
      PyErr_SetObject(error.ptr(), instance.ptr());
    }
  });
  module.attr("version") = gw_version();
  module.attr("THRESHOLD_DEFAULT") = GW_THRESHOLD_DEFAULT;
  module.attr("THRESHOLD_MAX") = GW_THRESHOLD_MAX;
  module.attr("THRESHOLD_AUTO") = GW_THRESHOLD_AUTO;
  module.attr("SIDE_MAX") = GW_SIDE_MAX;

  py::class_<Glyphs>(module, "Glyphs")
      .def(py::init<>())
      .def("set_face", &Glyphs::SetFace)
      .def("set_symbols", &Glyphs::SetSymbols)
      .def("set_characters", &Glyphs::SetCharacters)
      .def("count", &Glyphs::Count);
  py::class_<Options>(module, "Options")
      .def(py::init<>())
      .def("set_size", &Options::SetSize)
      .def("set_threshold", &Options::SetThreshold)
      .def("set_invert", &Options::SetInvert)
      .def("set_color", &Options::SetColor);
  py::class_<Picture>(module, "Picture")
      .def(py::init<>())
      .def("load_file", &Picture::LoadFile)
      .def("load_memory", &Picture::LoadMemory)
      .def("size", &Picture::Size);
  py::class_<Art>(module, "Art")
      .def(py::init<>())
      .def("convert_pixels", &Art::ConvertPixels)
      .def("convert_picture", &Art::ConvertPicture)
      .def("size", &Art::Size)
      .def("details", &Art::Details)
      .def("cells", &Art::Cells)
      .def("format", &Art::Format);
}
