"""People as the sync tests compare them: one line a person, first|last|nick|day.month.year
in UTF-8, read from a list's records (ISO-8859-2) or from a card as vobject reads it ("-" for
a card without a birthday). Shared by sync_helpers.bash and sync_three_devices.py."""
import os
import re
import struct

import vobject

RECORD = 774


def person_line(first, last, nick, day, month, year):
    return '%s|%s|%s|%d.%d.%d' % (first, last, nick, day, month, year)


def encode_record(first, last, nick, day, month, year):
    out = b''
    for text in (first, last, nick):
        t = text.encode('iso-8859-2')
        out += bytes([len(t)]) + t + b'\0' * (255 - len(t))
    return out + struct.pack('<HHH', day, month, year)


def decode_record(r):
    texts = [r[s + 1:s + 1 + r[s]].decode('iso-8859-2') for s in (0, 256, 512)]
    return texts + list(struct.unpack('<HHH', r[768:774]))


def read_records(path):
    try:
        data = open(path, 'rb').read()
    except FileNotFoundError:
        return []
    return [data[at:at + RECORD] for at in range(0, len(data) - len(data) % RECORD, RECORD)]


def list_lines(path):
    return [person_line(*decode_record(r)) for r in read_records(path)]


def card_line(text):
    card = vobject.readOne(text)
    n = card.n.value
    nick = card.nickname.value if hasattr(card, 'nickname') else ''
    if not hasattr(card, 'bday'):
        return '|'.join([n.given, n.family, nick, '-'])
    value = card.bday.value
    if 'X-APPLE-OMIT-YEAR' in card.bday.params or value.startswith('--'):
        m, d = re.fullmatch(r'(?:--|\d{4}-?)(\d\d)-?(\d\d)', value).groups()
        y = '0'
    else:
        y, m, d = re.fullmatch(r'(\d{4})-?(\d\d)-?(\d\d)', value).groups()
    return person_line(n.given, n.family, nick, int(d), int(m), int(y))


def folder_cards(folder):
    """name -> text of every card file of the folder (not the hidden temporary ones)."""
    out = {}
    if not os.path.isdir(folder):
        return out
    for name in sorted(os.listdir(folder)):
        if name.endswith('.vcf') and not name.startswith('.'):
            out[name] = open(os.path.join(folder, name), encoding='utf-8', newline='').read()
    return out


def folder_lines(folder):
    return sorted(card_line(text) for text in folder_cards(folder).values())
