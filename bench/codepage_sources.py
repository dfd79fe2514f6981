"""The text that the code-page tables are made from and tested on.

Training: the hunspell word lists that Debian ships (hunspell-ru and the
others) with the manual pages installed in that language (man-db and
others ship some), and, for the pages of Japanese and Chinese, which have
no word list, the manual pages of manpages-ja and manpages-zh. Testing: the gettext message
catalogs (.mo) that installed packages ship under /usr/share/locale, a
source the tables never saw.
"""

import glob
import gzip
import os
import re
import unicodedata

# Each page with the languages written in it: (hunspell list, locale folders).
PAGES = {
    874: [("th_TH", ["th"])],
    932: [("man:ja", ["ja"])],
    936: [("man:zh_CN", ["zh_CN"])],
    949: [("ko_KR", ["ko"])],
    950: [("man:zh_TW", ["zh_TW"])],
    1250: [("pl_PL", ["pl"]), ("cs_CZ", ["cs"]), ("hu_HU", ["hu"]), ("sk_SK", ["sk"]),
           ("hr_HR", ["hr"]), ("sl_SI", ["sl"]), ("ro_RO", ["ro"])],
    1251: [("ru_RU", ["ru"]), ("uk_UA", ["uk"]), ("bg_BG", ["bg"]), ("be_BY", ["be"]),
           ("sr_RS", ["sr"])],
    1252: [("de_DE", ["de"]), ("fr_FR", ["fr"]), ("es_ES", ["es"]), ("it_IT", ["it"]),
           ("pt_PT", ["pt"]), ("sv_SE", ["sv"]), ("da_DK", ["da"]), ("nl_NL", ["nl"]),
           ("is_IS", ["is"])],
    1253: [("el_GR", ["el"])],
    1254: [("tr_TR", ["tr"])],
    1255: [("he_IL", ["he"])],
    1256: [("ar", ["ar"])],
    1257: [("lt_LT", ["lt"]), ("lv_LV", ["lv"])],
    1258: [("vi_VN", ["vi"])],
}

# Letters a language writes that its page lacks, as that language's users
# write them in the page.
_SUBSTITUTES = {
    1250: {"ș": "ş", "Ș": "Ş", "ț": "ţ", "Ț": "Ţ"},
}


def written(text, page):
    """`text` as it is written in page `page`, its missing letters replaced."""
    for wrong, right in _SUBSTITUTES.get(page, {}).items():
        text = text.replace(wrong, right)
    return unicodedata.normalize("NFC", text)


def encode(text, page):
    """`text` in Windows page `page`, or None when a letter has no place in it.

    Vietnamese in 1258 is written with its base letters and combining tone
    marks, as Windows writes it.
    """
    for wrong, right in _SUBSTITUTES.get(page, {}).items():
        text = text.replace(wrong, right)
    codec = "cp%d" % page
    try:
        return text.encode(codec)
    except UnicodeEncodeError:
        pass
    if page != 1258:
        return None
    out = b""
    for ch in unicodedata.normalize("NFC", text):
        try:
            out += ch.encode(codec)
            continue
        except UnicodeEncodeError:
            pass
        parts = unicodedata.normalize("NFD", ch)
        # The longest composed head the page has, then the marks one by one.
        for cut in range(len(parts), 0, -1):
            head = unicodedata.normalize("NFC", parts[:cut])
            try:
                out += head.encode(codec) + parts[cut:].encode(codec)
                break
            except UnicodeEncodeError:
                continue
        else:
            return None
    return out


def decode(data, page):
    """`data` read in page `page` (Python's codecs), NFC, or None."""
    try:
        return unicodedata.normalize("NFC", data.decode("cp%d" % page))
    except UnicodeDecodeError:
        return None


def _hunspell_words(name):
    aff = "/usr/share/hunspell/%s.aff" % name
    encoding = "utf-8"
    with open(aff, "rb") as f:
        for line in f:
            if line.startswith(b"SET"):
                encoding = line.split()[1].decode().lower().replace("microsoft-", "")
                break
    words = []
    with open("/usr/share/hunspell/%s.dic" % name, "rb") as f:
        next(f)  # The count.
        for line in f:
            # Some lists (Korean) hold their letters decomposed.
            word = unicodedata.normalize("NFC", line.decode(encoding, "replace").split("/")[0].strip())
            if word and not word.startswith("#"):
                words.append(word)
    return words


def _man_text(locale, limit):
    """Running text of the manual pages of `locale`, up to `limit` characters."""
    text = []
    size = 0
    for path in sorted(glob.glob("/usr/share/man/%s/man*/*.gz" % locale)):
        with gzip.open(path, "rb") as f:
            raw = f.read().decode("utf-8", "replace")
        for line in raw.splitlines():
            if line.startswith((".", "'")):
                continue
            line = re.sub(r"\\f[BIRP]|\\\(..|\\[-&e]|\\", " ", line)
            text.append(line)
            size += len(line)
        if size > limit:
            break
    return text


def training_texts(page, only=None):
    """Lines of text in Unicode to learn page `page` from: of every language
    written in it, or of the source `only` (a name of PAGES)."""
    lines = []
    for source, _ in PAGES[page]:
        if only is not None and source != only:
            continue
        if source.startswith("man:"):
            lines += _man_text(source[4:], 3_000_000)
        else:
            words = _hunspell_words(source)
            lines += words
            # Running text, where short words weigh as they do in titles
            # and notes: the manual pages in that language, where there are.
            lines += _man_text(source.split("_")[0], 1_000_000)
            # Catalogs hold titles and names: capitals as well.
            lines += [w[:1].upper() + w[1:] for w in words[::2]]
            lines += [w.upper() for w in words[::10]]
    return lines


def _mo_strings(path):
    """The translations in a .mo file."""
    with open(path, "rb") as f:
        data = f.read()
    import struct

    if len(data) < 28:
        return []
    magic = struct.unpack("<I", data[:4])[0]
    order = "<" if magic == 0x950412DE else ">"
    _, count, _, translations = struct.unpack(order + "4I", data[4:20])
    out = []
    for i in range(1, count):
        length, offset = struct.unpack(order + "2I", data[translations + 8 * i:
                                                             translations + 8 * i + 8])
        raw = data[offset:offset + length]
        for piece in raw.split(b"\0"):
            try:
                out.append(piece.decode("utf-8"))
            except UnicodeDecodeError:
                pass
    return out


def test_strings(locale):
    """Short translated strings of the packages installed for `locale`."""
    strings = []
    for path in sorted(glob.glob("/usr/share/locale/%s/LC_MESSAGES/*.mo" % locale)):
        for s in _mo_strings(path):
            s = " ".join(s.split())
            s = re.sub(r"%[-0-9.]*[sdifuxlz]+|\$\{?\w+\}?|_|&", "", s)
            if 3 <= len(s) <= 80 and any(ord(c) > 127 for c in s):
                strings.append(s)
    return strings


def locales():
    """Every (page, locale) of the test source."""
    for page, rows in PAGES.items():
        for _, folders in rows:
            for folder in folders:
                if os.path.isdir("/usr/share/locale/%s/LC_MESSAGES" % folder):
                    yield page, folder
