#!/usr/bin/env python3
"""Recomputes the particle golden trace of ParticleGoldenTraceTest.cpp on its own: the same
generator, the same order of draws, the same simplex noise, float32 rounding after each step.
Prints one line per particle: x, y, angle, scale, age, vx, vy, spin, life."""
import math
import struct


def f(x):
    return struct.unpack("f", struct.pack("f", x))[0]


class Random:
    def __init__(self, w, z):
        self.w, self.z = w, z

    def next_uint(self):
        self.z = (36969 * (self.z & 0xFFFF) + (self.z >> 16)) & 0xFFFFFFFF
        self.w = (18000 * (self.w & 0xFFFF) + (self.w >> 16)) & 0xFFFFFFFF
        return ((self.z << 16) + self.w) & 0xFFFFFFFF

    def next_float(self):
        return f(self.next_uint() * (1.0 / 4294967296.0))


PERM = [151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142,
        8, 99, 37, 240, 21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203,
        117, 35, 11, 32, 57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165,
        71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41,
        55, 46, 245, 40, 244, 102, 143, 54, 65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89,
        18, 169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64, 52, 217, 226, 250,
        124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206, 59, 227, 47, 16, 58, 17, 182, 189,
        28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9,
        129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218, 246, 97, 228, 251, 34,
        242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31,
        181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, 222, 114,
        67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180] * 2


def grad(h, x, y, z):
    h &= 15
    u = x if h < 8 else y
    v = y if h < 4 else (x if h in (12, 14) else z)
    return (-u if h & 1 else u) + (-v if h & 2 else v)


def simplex(x, y, z):
    s = (x + y + z) / 3.0
    i, j, k = math.floor(x + s), math.floor(y + s), math.floor(z + s)
    t = (i + j + k) / 6.0
    x0, y0, z0 = x - (i - t), y - (j - t), z - (k - t)
    if x0 >= y0:
        if y0 >= z0:
            o = (1, 0, 0, 1, 1, 0)
        elif x0 >= z0:
            o = (1, 0, 0, 1, 0, 1)
        else:
            o = (0, 0, 1, 1, 0, 1)
    else:
        if y0 < z0:
            o = (0, 0, 1, 0, 1, 1)
        elif x0 < z0:
            o = (0, 1, 0, 0, 1, 1)
        else:
            o = (0, 1, 0, 1, 1, 0)
    g3 = 1.0 / 6.0
    corners = [(0, 0, 0, x0, y0, z0),
               (o[0], o[1], o[2], x0 - o[0] + g3, y0 - o[1] + g3, z0 - o[2] + g3),
               (o[3], o[4], o[5], x0 - o[3] + 2 * g3, y0 - o[4] + 2 * g3, z0 - o[5] + 2 * g3),
               (1, 1, 1, x0 - 0.5, y0 - 0.5, z0 - 0.5)]
    ii, jj, kk = i & 255, j & 255, k & 255
    n = 0.0
    for a, b, c, dx, dy, dz in corners:
        tt = 0.6 - dx * dx - dy * dy - dz * dz
        if tt >= 0:
            h = PERM[ii + a + PERM[jj + b + PERM[kk + c]]]
            n += tt ** 4 * grad(h, dx, dy, dz)
    return 32.0 * n


def rad(deg):
    return f(deg * (2.0 * math.pi / 360.0))


# name: (value, random); the test's GoldenParams.
P = {"delay": (0, 0.01), "rate": (50, 10), "direction": (30, 20), "range": (40, 10), "speed": (100, 30),
     "offx": (0, 5), "offy": (0, 5), "rotation": (0, 45), "rotspeed": (0, 90), "scale": (1, 0.2),
     "life": (2, 0.5), "gravity": (1, 0.5), "accx": (0, 10), "accy": (0, 10), "angular": (0, 30),
     "drag": (0.5, 0.2), "turn": (2, 1), "tstrength": (1, 0.5), "tscale": (1, 0.5), "tspeed": (1, 0.5)}
COUNT, COUNT_SPREAD = 5, 1
GRAVITY = (0.0, 9.8)
POSITION = (100.0, 50.0)
DT = f(1.0 / 30.0)

rng = Random(1234, 5678)


def sample(name):
    v, r = P[name]
    v, r = f(v), f(r)
    u = rng.next_float()
    return f(v + f(-r + f(f(r + r) * u)))


budget = COUNT + ((rng.next_uint() * COUNT_SPREAD) >> 31) - COUNT_SPREAD
delay = sample("delay")
acc = 0.0
emitter_time = 0.0
emitted = 0
elapsed = 0.0
particles = []  # [x, y, angle, scale, age, vx, vy, spin, life]
for step in range(int(__import__("os").environ.get("STEPS", "10"))):
    elapsed += DT
    emit = True
    if delay > 0:
        delay = f(delay - DT)
        emit = delay <= 0
    if emit:
        acc = f(acc + DT)
        emitter_time = f(emitter_time + DT)
        can_emit = emitted < budget and emitter_time < 1.0
        for _ in range(100 if can_emit else 0):
            rate = sample("rate")
            interval = f(1.0 / rate)
            if acc < interval or emitted >= budget or emitter_time >= 1.0:
                break
            half = f(sample("range") * 0.5)
            u = rng.next_float()
            direction = sample("direction")
            spread = f(-half + f(f(half + half) * u))
            deg = f(f(spread + direction) - 90.0)
            angle = rad(deg)
            speed = sample("speed")
            vel = (f(math.cos(angle) * speed), f(math.sin(angle) * speed))
            life = sample("life")
            x = f(POSITION[0] + sample("offx"))
            y = f(POSITION[1] + sample("offy"))
            a = rad(sample("rotation"))
            scale = sample("scale")
            spin = rad(sample("rotspeed"))
            particles.append([x, y, a, scale, 0.0, vel[0], vel[1], spin, life])
            emitted += 1
            acc = f(acc - interval)
    for p in particles:
        x, y, angle, scale, age, vx, vy, spin, life = p
        ax, ay, g = sample("accx"), sample("accy"), sample("gravity")
        nvx = f(vx + f(DT * f(f(GRAVITY[0] * g * 100) + ax)))
        nvy = f(vy + f(DT * f(f(f(GRAVITY[1] * g) * 100) + ay)))
        drag = sample("drag")
        nvx = f(nvx - max(-abs(nvx), min(abs(nvx), f(nvx * drag * DT))))
        nvy = f(nvy - max(-abs(nvy), min(abs(nvy), f(nvy * drag * DT))))
        theta = rad(sample("turn"))
        c, s = math.cos(theta), math.sin(theta)
        nvx, nvy = f(c * nvx - s * nvy), f(c * nvy + s * nvx)
        strength = sample("tstrength")
        tscale = f(sample("tscale") * 0.01)
        tspeed = sample("tspeed")
        t = f(tspeed * 0.1 * elapsed)
        sx, sy = f(x * tscale), f(y * tscale)
        na = (simplex(sx - 1, sy - 1, t) + 1) * 0.5
        nb = (simplex(sx + 1, sy - 1, t) + 1) * 0.5
        nc = (simplex(sx - 1, sy + 1, t) + 1) * 0.5
        nd = (simplex(sx + 1, sy + 1, t) + 1) * 0.5
        nvx = f(nvx + ((nc + na) - (nd + nb)) * strength * DT * 60)
        nvy = f(nvy + ((nb + na) - (nd + nc)) * strength * DT * 60)
        x = f(x + f((vx + nvx) * 0.5 * DT))
        y = f(y + f((vy + nvy) * 0.5 * DT))
        spin = f(spin + f(rad(sample("angular")) * DT))
        angle = f(angle + f(spin * DT))
        age = f(age + DT)
        p[:] = [x, y, angle, scale, age, nvx, nvy, spin, life]

for p in particles:
    print("{" + ", ".join("%.6ff" % v for v in p) + "},")
