#!/usr/bin/python3
"""Writes the expected values of the SEG-Y import tests, read with python3-segyio (an independent reader).

Run by hand from this folder with /usr/bin/python3; the tests only read what it writes (expected/):

  <name>.f32    the samples of small, tiny and delay-scalar as little-endian float32, inline-major, then
                crossline, then sample
  f3.i16        the samples of f3.sgy as little-endian int16 (23 inlines x 18 crosslines x 75 samples)
  f3-format8.i8 the samples of multiformats/Format8msb.sgy as int8 (the low byte of each f3 sample)
  <name>.xy     one line per trace: inline, crossline, X, Y with the coordinate scale applied

It also checks that the other sample formats and byte orders hold the same values as f3.sgy (the unsigned
codes 10, 11 and 16 its two's-complement wrap), so the tests can take their expectations from f3.i16 and
f3-format8.i8.
"""

import os

import numpy
import segyio

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "expected")


def cube(name, **options):
    with segyio.open(os.path.join(HERE, name), "r", **options) as f:
        return segyio.tools.cube(f)


def write(name, array):
    array.astype(array.dtype.newbyteorder("<")).tofile(os.path.join(OUT, name))


def positions(name):
    with segyio.open(os.path.join(HERE, name), "r") as f:
        lines = []
        for h in f.header:
            scale = h[segyio.TraceField.SourceGroupScalar]
            factor = scale if scale > 0 else (1.0 / -scale if scale < 0 else 1.0)
            lines.append("%d %d %.6f %.6f" % (h[segyio.TraceField.INLINE_3D], h[segyio.TraceField.CROSSLINE_3D],
                                             h[segyio.TraceField.CDP_X] * factor, h[segyio.TraceField.CDP_Y] * factor))
    with open(os.path.join(OUT, name.replace(".sgy", ".xy")), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    small = cube("small.sgy")
    assert numpy.array_equal(small, cube("small-lsb.sgy", endian="little"))
    write("small.f32", small.astype(numpy.float32))
    write("tiny.f32", cube("tiny.sgy").astype(numpy.float32))
    with segyio.open(os.path.join(HERE, "delay-scalar.sgy"), "r", ignore_geometry=True) as f:
        write("delay-scalar.f32", f.trace.raw[:].astype(numpy.float32))

    f3 = cube("f3.sgy")
    assert f3.dtype == numpy.int16 and f3.shape == (23, 18, 75)
    assert numpy.array_equal(f3, cube("f3-lsb.sgy", endian="little"))
    write("f3.i16", f3)
    for code in (1, 2, 5):
        for order, endian in (("msb", "big"), ("lsb", "little")):
            values = cube("multiformats/Format%d%s.sgy" % (code, order), endian=endian)
            assert numpy.array_equal(values.astype(numpy.float64), f3.astype(numpy.float64)), (code, order)
    assert numpy.array_equal(cube("multiformats/Format3lsb.sgy", endian="little"), f3)
    format8 = cube("multiformats/Format8msb.sgy")
    assert format8.dtype == numpy.int8
    assert numpy.array_equal(format8, cube("multiformats/Format8lsb.sgy", endian="little"))
    assert numpy.array_equal(format8, f3.astype(numpy.int8))
    write("f3-format8.i8", format8)
    # segyio 1.8.3 does not know the unsigned codes 10, 11 and 16: their samples are read here as raw words.
    for code, dtype in ((10, "u4"), (11, "u2"), (16, "u1")):
        for order, prefix in (("msb", ">"), ("lsb", "<")):
            raw = numpy.fromfile(os.path.join(HERE, "multiformats/Format%d%s.sgy" % (code, order)), dtype=numpy.uint8)
            width = numpy.dtype(dtype).itemsize
            traces = raw[3600:].reshape(23 * 18, 240 + 75 * width)[:, 240:].copy()
            values = traces.view(prefix + dtype).reshape(23, 18, 75)
            assert numpy.array_equal(values, f3.astype(numpy.int64).astype(numpy.dtype(dtype))), (code, order)

    positions("normal-small.sgy")
    positions("acute-small.sgy")


if __name__ == "__main__":
    main()
