#pragma once

// HDF5 1.10 marks the version-3 superblock of a file it opens for writing
// and clears the mark when it closes the file. A writer that dies (a crash,
// a kill, a power cut) leaves the mark behind, and from then on HDF5 refuses
// every opening of the file ("file is already open for write"), although
// what the file holds is whole. Whether a mark can still belong to a live
// writer depends on the locks the caller holds; this unit only reads it.

namespace lumf::hdf5 {

struct StoredFile;

/// The mark of a program that had a file open for writing, as its
/// superblock carries it.
enum class WriteMark {
    /// No mark; also a superblock of an older version, which HDF5 1.10 does
    /// not mark, and a file whose superblock cannot be read or whose
    /// checksum does not match, which HDF5 then judges itself.
    none,
    /// Write access alone: that of a writer holding HDF5's file lock (flock)
    /// for as long as it has the file open, so stale when the caller holds
    /// that lock itself.
    writer,
    /// Write access as a single writer with concurrent readers (SWMR): such
    /// a writer drops HDF5's file lock once it has opened the file, so no
    /// lock tells whether it is still writing.
    swmrWriter,
};

/// The write mark of the superblock of `file`, described before HDF5 opens
/// it (unopenedFile, which finds the superblock where HDF5 looks for it).
WriteMark superblockWriteMark(const StoredFile& file);

} // namespace lumf::hdf5
