"""Walks a scene file block by block, independently of the C++ reader.

Prints one line per scene entry and checks that every compressed payload
equals zlib.compress(payload, 5); exits with status 1 on the first
difference or when bytes are left over."""
import struct
import sys
import zlib


class Walker:
    def __init__(self, data):
        self.data = data
        self.at = 0
        self.compressed = 0

    def take(self, size):
        if self.at + size > len(self.data):
            raise SystemExit(f"truncated at {self.at}")
        piece = self.data[self.at:self.at + size]
        self.at += size
        return piece

    def unpack(self, fmt):
        return struct.unpack("<" + fmt, self.take(struct.calcsize("<" + fmt)))

    def u8(self):
        return self.unpack("B")[0]

    def u16(self):
        return self.unpack("H")[0]

    def u32(self):
        return self.unpack("I")[0]

    def u64(self):
        return self.unpack("Q")[0]

    def string(self):
        return self.take(self.u32()).decode("ascii")

    def compressed_block(self, size):
        method, stored = self.unpack("HQ")
        if method != 2:
            raise SystemExit(f"method {method} at {self.at}")
        payload = zlib.decompress(self.take(stored))
        if len(payload) != size:
            raise SystemExit(f"payload of {len(payload)} bytes, expected {size}")
        if zlib.compress(payload, 5) != self.data[self.at - stored:self.at]:
            raise SystemExit(f"payload before {self.at} differs from zlib.compress(payload, 5)")
        self.compressed += 1
        return payload

    def spectrum_array(self):
        m, n = self.unpack("II")
        self.compressed_block(4 * n)
        self.compressed_block(4 * m * n)

    def colour_metadata(self):
        version = self.u32()
        self.unpack("I8f")
        for _ in range(3):
            self.spectrum_array()
        if version >= 2:
            self.unpack("I9f")

    def array(self, element_size):
        count = self.u64()
        size = count * element_size
        if size > 1024:
            self.compressed_block(size)
        elif size:
            self.take(size)
        return count

    def material(self, key):
        version = self.u32()
        name = self.string()
        self.unpack("B2f")
        if version >= 2:
            self.colour_metadata()
        if version >= 3:
            self.unpack("2f")
        if key == "Diffuse":
            class_version = self.u32()
            self.image_block(2)
            self.unpack("2f2f")
            if class_version >= 3:
                self.image_block(2)
        if key == "LUMF":
            embedded, index = name, -1
            if version >= 4:
                self.u32()
                embedded = self.string()
                index = self.unpack("i")[0]
            payload = self.compressed_block(self.u64())
            kind = "hdf5" if payload.startswith(b"\x89HDF\r\n\x1a\n") else "unknown"
            name += f" embeds {embedded} {index} {kind} {len(payload)}"
        return name

    def image_block(self, element_size):
        width, height, depth, channels = self.unpack("4I")
        size = width * height * depth * channels * element_size
        if size >= 1000:
            self.compressed_block(size)
        elif size:
            self.take(size)

    def scene_object(self, key):
        version = self.u32()
        name = self.string()
        self.unpack("f2B9f3f")
        if version >= 2:
            self.unpack("f")
        if version >= 3:
            self.unpack("f2f3Bf")
        if version >= 4:
            self.u8()
        details = ""
        if key == "TriMesh":
            mesh_version = self.u32()
            counts = [self.array(size) for size in (12, 12, 12, 8, 12, 12)]
            if mesh_version >= 2:
                counts.append(self.array(12))
            details = " " + ",".join(str(c) for c in counts)
        return f"{name} version {version}{details}"

    def scene(self):
        if self.take(4) != b"MVSC":
            raise SystemExit("magic")
        version = self.u32()
        print(f"scene version {version}")
        if version >= 5:
            print("name " + self.take(self.u16()).decode("utf-8"))
        has_environment, materials, objects, has_camera = self.unpack("4I")
        if has_environment:
            width, height, depth, channels = self.unpack("4I")
            size = width * height * depth * channels * 4
            if size > 999:
                self.compressed_block(size)
                form = "compressed"
            else:
                self.take(size)
                form = "raw"
            print(f"environment {width}x{height}x{depth}x{channels} {form} {self.string()}")
        if version >= 2:
            self.colour_metadata()
        if has_camera:
            size = self.u32()
            self.take(size)
            print(f"camera {size}")
        for _ in range(materials):
            key = self.string()
            print(f"material {key} {self.material(key)}")
        for _ in range(objects):
            key = self.string()
            description = self.scene_object(key)
            print(f"object {key} {description} material {self.string()}")
        if self.at != len(self.data):
            raise SystemExit(f"{len(self.data) - self.at} bytes left over")
        print(f"compressed blocks {self.compressed}")


with open(sys.argv[1], "rb") as file:
    Walker(file.read()).scene()
