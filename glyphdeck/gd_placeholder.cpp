// Replaced as the toolkit is built.
namespace glyphdeck_detail { int placeholder = 0; }
