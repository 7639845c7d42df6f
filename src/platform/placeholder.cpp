// The platform facilities arrive with their own files; this keeps the library non-empty.
namespace platform {}
