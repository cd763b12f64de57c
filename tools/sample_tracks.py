#!/usr/bin/env python3
"""Helper of tools/make-samples: assembles a sample track from its spoken
sentences and writes and checks the track's sidecar files.

  sample_tracks.py assemble LIST OUT.wav
      LIST is a tab-separated file, one sentence a line:
          <sentence wav>  <speaker>  <sentence text>
      Writes OUT.wav (mono, 16 bit, the sentences' rate), OUT.wav.ranges
      (start and end sample of every sentence's stretch) and OUT.wav.text
      (the transcript).

  sample_tracks.py sidecars TRACK.wav MEDIA
      Writes MEDIA's model answer (.fofk) and range file (.prl) from the
      files that `assemble` left beside TRACK.wav, then checks both.

  sample_tracks.py check MEDIA SAMPLES
      Checks MEDIA's sidecar files alone; SAMPLES is the length of the
      track in samples at 22050 Hz.

Everything here is integer arithmetic on sample counts, so a run gives
the same bytes every time.
"""

import array
import os
import re
import sys
import wave

RATE = 22050
# Every stretch is padded to a whole number of 20 ms blocks (441 samples at
# 22050 Hz); a block is exactly 200000 units of 100 ns, so the range times
# below are exact, not rounded.
BLOCK = 441
UNITS_PER_BLOCK = 200000

LEAD = 15 * BLOCK       # 0.3 s of silence before each sentence
TAIL = 15 * BLOCK       # at least 0.3 s of silence after it
THRESHOLD = 300         # |sample| above this counts as speech
KEEP_BEFORE = 220       # samples kept before the first loud sample
KEEP_AFTER = 882        # samples kept after the last loud one (a fade-out)
PEAK = 29000            # the loudest sample of a track after scaling

BOM = b"\xff\xfe"
SEP = "\u25cf\u5fa1\u25cf\u76ee\u25cf"     # the field separator of .prl lines
ANSWER_LIMIT = 2000                          # code units a reader takes
NAME_LIMIT = 127                             # what a range name may hold
FIELD_LIMITS = (255, 63, 63)                 # what the range reader accepts


def fail(msg):
    sys.exit("sample_tracks: " + msg)


def units(text):
    """Length of text in UTF-16 code units."""
    return len(text.encode("utf-16-le")) // 2


def read_wav(path):
    with wave.open(path, "rb") as w:
        if (w.getnchannels(), w.getsampwidth(), w.getframerate()) != (1, 2, RATE):
            fail("%s: expected mono 16-bit %d Hz" % (path, RATE))
        data = array.array("h")
        data.frombytes(w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        data.byteswap()
    return data


def write_wav(path, data):
    out = array.array("h", data)
    if sys.byteorder == "big":
        out.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(out.tobytes())


def speech_part(data, path):
    loud = [i for i, s in enumerate(data) if abs(s) > THRESHOLD]
    if not loud:
        fail("%s: no speech found" % path)
    first = max(0, loud[0] - KEEP_BEFORE)
    last = min(len(data), loud[-1] + 1 + KEEP_AFTER)
    part = data[first:last]
    # A short linear fade-out, so that the cut after the speech is silent.
    fade = min(KEEP_AFTER, len(part))
    for k in range(fade):
        i = len(part) - fade + k
        part[i] = part[i] * (fade - k) // fade
    return part


def assemble(list_path, out_path):
    sentences = []
    with open(list_path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line:
                wav, speaker, text = line.split("\t")
                sentences.append((wav, speaker, text))
    if not sentences:
        fail("%s: no sentences" % list_path)

    track = array.array("h")
    ranges = []
    for wav, speaker, text in sentences:
        speech = speech_part(read_wav(wav), wav)
        start = len(track)
        length = LEAD + len(speech) + TAIL
        length += -length % BLOCK
        track.extend([0] * LEAD)
        track.extend(speech)
        track.extend([0] * (length - LEAD - len(speech)))
        ranges.append((start, len(track), text))

    peak = max(abs(s) for s in track)
    track = array.array("h", ((s * PEAK + peak // 2) // peak for s in track))
    write_wav(out_path, track)

    with open(out_path + ".ranges", "w", encoding="utf-8") as f:
        for start, end, text in ranges:
            f.write("%d\t%d\t%s\n" % (start, end, text))

    # The transcript: one line per turn, the speaker's name as a fill region
    # (the learner does not type it), no line end after the last line.
    turns = []
    for wav, speaker, text in sentences:
        if turns and turns[-1][0] == speaker:
            turns[-1][1].append(text)
        else:
            turns.append((speaker, [text]))
    transcript = "\n".join("@%s:@ %s" % (s, " ".join(t)) for s, t in turns)
    with open(out_path + ".text", "w", encoding="utf-8") as f:
        f.write(transcript)


def range_name(number, text):
    """'03 How can I help you?': the number keeps the names unique and in
    order; long sentences are cut at a word."""
    name = "%02d %s" % (number, text)
    if len(name) > 60:
        name = name[:57].rsplit(" ", 1)[0] + "..."
    return name


def sidecar_paths(media):
    base = os.path.splitext(media)[0]
    return base + ".fofk", base + ".prl"


def write_bytes(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def sidecars(track_wav, media):
    with open(track_wav + ".text", encoding="utf-8") as f:
        transcript = f.read()
    ranges = []
    with open(track_wav + ".ranges", encoding="utf-8") as f:
        for line in f:
            start, end, text = line.rstrip("\n").split("\t")
            ranges.append((int(start), int(end), text))
    samples = len(read_wav(track_wav))

    fofk, prl = sidecar_paths(media)
    write_bytes(fofk, BOM + transcript.encode("utf-16-le"))

    lines = []
    for number, (start, end, text) in enumerate(ranges, 1):
        if start % BLOCK or end % BLOCK:
            fail("%s: range off the 20 ms grid" % media)
        t0 = start // BLOCK * UNITS_PER_BLOCK
        t1 = end // BLOCK * UNITS_PER_BLOCK
        lines.append("%s%s%d%s%d\n" % (range_name(number, text), SEP, t0, SEP, t1))
    write_bytes(prl, BOM + "".join(lines).encode("utf-16-le"))

    check(media, samples, transcript)


def decode(path):
    """The text of a program text file, read the way the program reads it."""
    with open(path, "rb") as f:
        raw = f.read()
    if not raw.startswith(BOM):
        fail("%s: no byte order mark FF FE" % path)
    body = raw[2:]
    if len(body) % 2:
        fail("%s: odd number of bytes" % path)
    text = body.decode("utf-16-le")          # strict: no lone surrogates
    if "\0" in text:
        fail("%s: holds U+0000" % path)
    if "\r" in text:
        fail("%s: holds a carriage return" % path)
    return text


def check(media, samples, transcript=None):
    fofk, prl = sidecar_paths(media)

    # Model answer: the whole transcript must fit in what a reader takes,
    # and fill regions must be closed.
    answer = decode(fofk)
    if transcript is not None and answer != transcript:
        fail("%s: does not read back as written" % fofk)
    if not answer.strip():
        fail("%s: empty" % fofk)
    if units(answer) > ANSWER_LIMIT:
        fail("%s: %d code units, more than %d" % (fofk, units(answer), ANSWER_LIMIT))
    if answer.endswith("\n"):
        fail("%s: ends with a line end" % fofk)
    if answer.count("@") % 2:
        fail("%s: an unclosed fill region" % fofk)
    if not re.search("[A-Za-z]", answer.replace("\n", " ")):
        fail("%s: nothing for the learner to type" % fofk)

    # Range file: parse it as the program's reader does, then hold it to
    # what the program itself would have written.
    text = decode(prl)
    if not text.endswith("\n"):
        fail("%s: the last line has no line feed" % prl)
    duration = samples // BLOCK * UNITS_PER_BLOCK + samples % BLOCK * UNITS_PER_BLOCK // BLOCK
    names = set()
    previous_end = 0
    for n, line in enumerate(text[:-1].split("\n"), 1):
        fields = line.split(SEP, 2)
        if len(fields) != 3:
            fail("%s line %d: not three fields" % (prl, n))
        for field, limit in zip(fields, FIELD_LIMITS):
            if len(field) > limit:
                fail("%s line %d: a field longer than %d" % (prl, n, limit))
        name, start_text, end_text = fields
        if not name or units(name) > NAME_LIMIT:
            fail("%s line %d: name empty or longer than %d" % (prl, n, NAME_LIMIT))
        if name.lower() == "none" or name == "\u901a\u3057" or name in names:
            fail("%s line %d: reserved or repeated name %r" % (prl, n, name))
        names.add(name)
        for value in (start_text, end_text):
            if not re.fullmatch(r"0|[1-9][0-9]*", value):
                fail("%s line %d: %r is not a plain decimal" % (prl, n, value))
        start, end = int(start_text), int(end_text)
        if not previous_end <= start < end <= duration:
            fail("%s line %d: %d..%d out of order or beyond %d" % (prl, n, start, end, duration))
        previous_end = end
    if not names:
        fail("%s: no ranges" % prl)


def main(argv):
    if len(argv) == 3 and argv[0] == "assemble":
        assemble(argv[1], argv[2])
    elif len(argv) == 3 and argv[0] == "sidecars":
        sidecars(argv[1], argv[2])
    elif len(argv) == 3 and argv[0] == "check":
        check(argv[1], int(argv[2]))
    else:
        fail("usage: assemble LIST OUT.wav | sidecars TRACK.wav MEDIA | check MEDIA SAMPLES")


if __name__ == "__main__":
    main(sys.argv[1:])
