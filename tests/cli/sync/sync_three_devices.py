"""A random model-based run of the sync over three devices through one Radicale: two lists
(l1 and l2, each with its vCard folder) and a phone's folder. Each round makes random edits
(the lists as the window makes them, the phone's cards as a phone does), starts vdirsyncer
and the sync in random orders, sometimes two at once, and kills some of them at a random
moment; then a quiet round (vdirsyncer, sync l1, vdirsyncer, sync l2, vdirsyncer, again
until nothing changes) must leave every side holding the same people, with everyone the
model requires (everyone added or edited and not deleted since) and every phone number the
phone added. Started by sync_three_devices.sh, which starts Radicale."""
import argparse
import fcntl
import hashlib
import os
import random
import re
import subprocess
import sys
import time

import vobject

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sync_people import card_line, decode_record, encode_record, folder_cards, list_lines, person_line, read_records  # noqa: E402

FIRST = ['Anna', 'Bartosz', 'Celina', 'Damian', 'Edyta', 'Filip', 'Grażyna', 'Henryk', 'Irena',
         'Jerzy', 'Łucja', 'Żaneta', 'Ścibor', 'Kazimierz']
LAST = ['Nowak', 'Zieliński', 'Wójcik', 'Kamińska', 'Lewandowski', 'Dąbrowska', 'Szymański', 'Woźniak']


def list_people(path):
    return sorted(list_lines(path))


class WindowLock:
    """The list folder's lock, as the window holds it for its whole run."""
    def __init__(self, folder):
        self.fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)

    def __enter__(self):
        fcntl.flock(self.fd, fcntl.LOCK_EX)
        return self

    def __exit__(self, *exc):
        os.close(self.fd)


def write_whole(path, data):
    with open(path + '.window-tmp', 'wb') as out:
        out.write(data)
        out.flush()
        os.fsync(out.fileno())
    os.rename(path + '.window-tmp', path)


# ---- the cards, as vobject reads them ----

def card_person(text):
    line = card_line(text)
    return None if line.endswith('|-') else line


def folder_people(folder):
    people = []
    for text in folder_cards(folder).values():
        person = card_person(text)
        if person is not None:
            people.append(person)
    return sorted(people)


def phones(folder):
    found = set()
    for text in folder_cards(folder).values():
        found.update(re.findall(r'^TEL[^:]*:(.*?)\r?$', text, re.M))
    return found


class Run:
    def __init__(self, options):
        self.o = options
        self.rng = random.Random(options.seed)
        self.root = os.path.join(options.tmp, 'three')
        self.server = os.path.join(options.tmp, 'radicale', 'collection-root', 'test', 'book')
        self.config = os.path.join(self.root, 'vdirsyncer.conf')
        self.required = set()   # people every side must hold
        self.tels = set()       # numbers the phone added to cards it has not removed
        self.counter = 0
        self.round = 0
        self.log = []           # this round's operations
        self.failures = []
        self.counts = {k: 0 for k in ('operations', 'list edits', 'phone edits', 'vdirsyncer runs', 'syncs',
                                      'at the same moment', 'kills', 'refused (3) while busy', 'quiet passes',
                                      'vdirsyncer failures mended by its next run')}
        self.vdirsyncer_failures = 0  # in a row, in a quiet round

    # -- set up --
    def folder(self, device):
        return os.path.join(self.root, device, 'vdir')

    def list_path(self, device):
        return os.path.join(self.root, device, 'home', '.local', 'share', 'solberiantus', 'urodziny.dat')

    def setup(self):
        for device in ('l1', 'l2', 'phone'):
            os.makedirs(self.folder(device), exist_ok=True)
        for device in ('l1', 'l2'):
            os.makedirs(os.path.dirname(self.list_path(device)), exist_ok=True)
            open(self.list_path(device), 'wb').close()
        pairs = []
        for device in ('l1', 'l2', 'phone'):
            pairs.append('''
[pair %(d)s]
a = "%(d)s_local"
b = "%(d)s_server"
collections = null
conflict_resolution = ["command", "%(conflict)s", "sync-conflict", "--vdir", "%(folder)s"]

[storage %(d)s_local]
type = "filesystem"
path = "%(folder)s/"
fileext = ".vcf"

[storage %(d)s_server]
type = "carddav"
url = "%(url)s"
''' % {'d': device, 'conflict': self.o.conflict_cli or self.o.cli, 'folder': self.folder(device), 'url': self.o.url})
        with open(self.config, 'w') as out:
            out.write('[general]\nstatus_path = "%s/status/"\n' % self.root + ''.join(pairs))
        subprocess.run(['vdirsyncer', '-c', self.config, 'discover'], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        with WindowLock(os.path.dirname(self.list_path('l1'))):
            data = b''
            for _ in range(8):
                fields = self.new_person()
                data += encode_record(*fields)
                self.required.add(person_line(*fields))
            write_whole(self.list_path('l1'), data)
        for _ in range(4):
            self.phone_add()

    def unique(self):
        self.counter += 1
        return self.counter

    def new_person(self):
        return [self.rng.choice(FIRST), '%s%d' % (self.rng.choice(LAST), self.unique()),
                self.rng.choice(['', '', 'k%d' % self.counter]),
                self.rng.randint(1, 28), self.rng.randint(1, 12), self.rng.randint(1940, 2010)]

    # -- the commands --
    def command(self, what):
        device = what[1]
        if what[0] == 'vdirsyncer':
            self.counts['vdirsyncer runs'] += 1
            return ['vdirsyncer', '-c', self.config, 'sync'] + ([device] if device != 'all' else [])
        self.counts['syncs'] += 1
        return [self.o.cli, 'sync', '--vdir', self.folder(device), '--file', self.list_path(device)]

    def env(self, what):
        env = dict(os.environ)
        if what[0] == 'sync':
            env['HOME'] = os.path.join(self.root, what[1], 'home')
        return env

    def start(self, what):
        return subprocess.Popen(self.command(what), env=self.env(what), stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    def run(self, what):
        process = self.start(what)
        output, _ = process.communicate()
        return process.returncode, output.decode('utf-8', 'replace')

    def busy(self, what, status, output):
        if what[0] == 'sync' and status == 3:
            self.counts['refused (3) while busy'] += 1
            self.log.append('  refused: ' + output.strip().splitlines()[-1][:300])

    # -- the edits --
    def list_edit(self, device):
        self.counts['list edits'] += 1
        path = self.list_path(device)
        with WindowLock(os.path.dirname(path)):
            records = read_records(path)
            kind = self.rng.choice(['append', 'edit', 'edit', 'delete']) if records else 'append'
            if kind == 'append':
                fields = self.new_person()
                records.append(encode_record(*fields))
                self.required.add(person_line(*fields))
                self.log.append('%s: window adds %s' % (device, person_line(*fields)))
            else:
                at = self.rng.randrange(len(records))
                old = decode_record(records[at])
                if kind == 'edit':
                    new = list(old)
                    field = self.rng.choice(['nick', 'last', 'date'])
                    if field == 'nick':
                        new[2] = 'k%d' % self.unique()
                    elif field == 'last':
                        new[1] = '%s%d' % (self.rng.choice(LAST), self.unique())
                    else:
                        new[3:6] = [self.rng.randint(1, 28), self.rng.randint(1, 12), self.rng.randint(1940, 2010)]
                    records[at] = encode_record(*new)
                    self.required.discard(person_line(*old))
                    self.required.add(person_line(*new))
                    self.log.append('%s: window edits %d %s -> %s' % (device, at + 1, person_line(*old), person_line(*new)))
                else:
                    kept = os.path.join(os.path.dirname(path), 'urodziny-usuniete.dat')
                    with open(kept, 'ab') as out:
                        out.write(records[at])
                        out.flush()
                        os.fsync(out.fileno())
                    del records[at]
                    self.required.discard(person_line(*old))
                    self.log.append('%s: window deletes %d %s' % (device, at + 1, person_line(*old)))
            write_whole(path, b''.join(records))

    def phone_write(self, name, text):
        folder = self.folder('phone')
        with open(os.path.join(folder, '.phone-tmp'), 'w', encoding='utf-8', newline='') as out:
            out.write(text)
        os.rename(os.path.join(folder, '.phone-tmp'), os.path.join(folder, name))

    def phone_add(self):
        first, last, nick, d, m, y = self.new_person()
        uid = 'phone-%d' % self.unique()
        lines = ['BEGIN:VCARD', 'VERSION:3.0', 'UID:' + uid, 'FN:%s %s' % (first, last), 'N:%s;%s;;;' % (last, first)]
        if nick:
            lines.append('NICKNAME:' + nick)
        if self.rng.random() < 0.6:
            tel = '+48 600 %06d' % self.counter
            lines.append('TEL;TYPE=cell:' + tel)
            self.tels.add(tel)
        lines += ['BDAY:%04d-%02d-%02d' % (y, m, d), 'END:VCARD']
        self.phone_write(uid + '.vcf', '\r\n'.join(lines) + '\r\n')
        self.required.add(person_line(first, last, nick, d, m, y))
        self.log.append('phone: adds %s.vcf %s' % (uid, person_line(first, last, nick, d, m, y)))

    def phone_edit(self):
        self.counts['phone edits'] += 1
        cards = folder_cards(self.folder('phone'))
        kind = self.rng.choice(['add', 'edit', 'edit', 'edit', 'delete']) if cards else 'add'
        if kind == 'add':
            return self.phone_add()
        name = self.rng.choice(sorted(cards))
        text = cards[name]
        old = card_person(text)
        if kind == 'delete':
            os.remove(os.path.join(self.folder('phone'), name))
            self.tels -= set(re.findall(r'^TEL[^:]*:(.*?)\r?$', text, re.M))
            self.required.discard(old)
            self.log.append('phone: removes %s %s' % (name, old))
            return
        nl = '\r\n' if '\r\n' in text else '\n'
        card = vobject.readOne(text)
        field = self.rng.choice(['last', 'date', 'tel']) if old is not None else 'tel'
        if field == 'last':
            last = '%s%d' % (self.rng.choice(LAST), self.unique())
            given = card.n.value.given
            text = re.sub(r'^N(;[^:]*)?:[^\r\n]*', lambda _: 'N:%s;%s;;;' % (last, given), text, count=1, flags=re.M)
            text = re.sub(r'^FN(;[^:]*)?:[^\r\n]*', lambda _: 'FN:%s %s' % (given, last), text, count=1, flags=re.M)
        elif field == 'date':
            d, m, y = self.rng.randint(1, 28), self.rng.randint(1, 12), self.rng.randint(1940, 2010)
            text = re.sub(r'^BDAY(;[^:]*)?:[^\r\n]*', lambda _: 'BDAY:%04d-%02d-%02d' % (y, m, d), text, count=1,
                          flags=re.M)
        else:
            tel = '+48 601 %06d' % self.unique()
            end = text.rindex('END:VCARD')
            text = text[:end] + 'TEL;TYPE=cell:' + tel + nl + text[end:]
            self.tels.add(tel)
        self.phone_write(name, text)
        new = card_person(text)
        if old is not None:
            self.required.discard(old)
        if new is not None:
            self.required.add(new)
        self.log.append('phone: edits %s %s -> %s (%s)' % (name, old, new, field))

    # -- a round --
    def random_command(self):
        return self.rng.choice([('vdirsyncer', 'l1'), ('vdirsyncer', 'l2'), ('vdirsyncer', 'phone'),
                                ('vdirsyncer', 'all'), ('sync', 'l1'), ('sync', 'l2')])

    def busy_round(self):
        for _ in range(self.o.operations):
            self.counts['operations'] += 1
            kind = self.rng.choice(['list', 'list', 'phone', 'phone', 'command', 'command', 'together', 'kill'])
            if kind == 'list':
                self.list_edit(self.rng.choice(['l1', 'l2']))
            elif kind == 'phone':
                self.phone_edit()
            elif kind == 'command':
                what = self.random_command()
                status, output = self.run(what)
                self.log.append('%s %s: %d' % (what[0], what[1], status))
                self.busy(what, status, output)
            elif kind == 'together':
                self.counts['at the same moment'] += 1
                both = [self.random_command(), self.random_command()]
                started = [self.start(what) for what in both]
                for what, process in zip(both, started):
                    output, _ = process.communicate()
                    self.log.append('%s %s (at the same moment): %d' % (what[0], what[1], process.returncode))
                    self.busy(what, process.returncode, output.decode('utf-8', 'replace'))
            else:
                self.counts['kills'] += 1
                what = self.random_command()
                delay = self.rng.uniform(0, 0.4 if what[0] == 'vdirsyncer' else 0.03)
                process = self.start(what)
                time.sleep(delay)
                process.kill()
                output, _ = process.communicate()
                self.log.append('%s %s killed after %.3f s: %d' % (what[0], what[1], delay, process.returncode))

    def world_digest(self):
        h = hashlib.sha256()
        for device in ('l1', 'l2'):
            for r in read_records(self.list_path(device)):
                h.update(r)
            h.update(b'|')
        for folder in (self.folder('l1'), self.folder('l2'), self.folder('phone'), self.server):
            for name, text in folder_cards(folder).items():
                h.update(name.encode() + b'\0' + text.encode() + b'\0')
        return h.hexdigest()

    def quiet_step(self, what):
        status, output = self.run(what)
        self.log.append('quiet %s %s: %d' % (what[0], what[1], status))
        said = ' / '.join(output.strip().splitlines()[-3:])[:600]
        if status != 0 and what[0] == 'vdirsyncer':
            # A vdirsyncer killed mid-upload leaves its status behind the server's, and its
            # next run fails once on that card (412 Precondition Failed) and mends it. Only
            # failing again and again is a fault (sync-conflict refusing, say).
            self.vdirsyncer_failures += 1
            self.counts['vdirsyncer failures mended by its next run'] += 1
            if self.vdirsyncer_failures >= 3:
                self.fail('vdirsyncer failed %d times in a row in a quiet round: %s' % (self.vdirsyncer_failures, said))
            return
        if what[0] == 'vdirsyncer':
            self.vdirsyncer_failures = 0
        if status != 0:
            self.fail('%s %s ended with %d in a quiet round: %s' % (what[0], what[1], status, said))

    def quiet_round(self):
        steps = [('vdirsyncer', 'all'), ('sync', 'l1'), ('vdirsyncer', 'all'), ('sync', 'l2'), ('vdirsyncer', 'all')]
        for what in steps:
            self.quiet_step(what)
        for _ in range(8):
            self.counts['quiet passes'] += 1
            before = self.world_digest()
            for what in steps[1:]:
                self.quiet_step(what)
            if self.world_digest() == before:
                return True
        self.fail('the sides never settled: every pass of vdirsyncer and both syncs changed something')
        return False

    def fail(self, what):
        self.failures.append((self.round, what))
        print('FAILURE seed %d round %d: %s' % (self.o.seed, self.round, what), flush=True)

    def check(self):
        sides = {'list l1': list_people(self.list_path('l1')), 'list l2': list_people(self.list_path('l2')),
                 'folder l1': folder_people(self.folder('l1')), 'folder l2': folder_people(self.folder('l2')),
                 'phone': folder_people(self.folder('phone')), 'server': folder_people(self.server)}
        reference = sides['list l1']
        for name, people in sides.items():
            if people != reference:
                only = sorted(set(people) ^ set(reference))
                self.fail('%s differs from list l1: %s' % (name, '; '.join(
                    ('+' if p in people else '-') + p for p in only)[:800] or 'in how often someone is there'))
        for name, people in sides.items():
            lost = sorted(self.required - set(people))
            if lost:
                self.fail('%s lost %s' % (name, '; '.join(lost)[:800]))
            doubled = sorted({p for p in people if people.count(p) > 1})
            if doubled:
                self.fail('%s holds twice: %s' % (name, '; '.join(doubled)[:800]))
        lost_tels = sorted(self.tels - phones(self.server))
        if lost_tels:
            self.fail('the server lost the phone numbers %s' % ', '.join(lost_tels))
        # What the sides now hold is what the next round starts from.
        self.required = set(reference)
        self.tels = phones(self.server)

    def go(self):
        self.setup()
        self.quiet_round()
        self.check()
        failures_shown = 0
        for self.round in range(1, self.o.rounds + 1):
            self.log = []
            self.busy_round()
            self.quiet_round()
            self.check()
            if len(self.failures) > failures_shown:
                failures_shown = len(self.failures)
                print('round %d of seed %d, its operations:\n  %s' % (self.round, self.o.seed, '\n  '.join(self.log)),
                      flush=True)
        print('seed %d: %d rounds, %s; %d failures in %d rounds' % (
            self.o.seed, self.o.rounds, ', '.join('%d %s' % (v, k) for k, v in self.counts.items()),
            len(self.failures), len({r for r, _ in self.failures})))
        return 1 if self.failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--cli', required=True)
    parser.add_argument('--tmp', required=True)
    parser.add_argument('--url', required=True)
    parser.add_argument('--conflict-cli', help='the program whose sync-conflict vdirsyncer runs (default: --cli)')
    parser.add_argument('--seed', type=int, default=1)
    parser.add_argument('--rounds', type=int, default=30)
    parser.add_argument('--operations', type=int, default=5, help='random operations a round')
    sys.exit(Run(parser.parse_args()).go())


if __name__ == '__main__':
    main()
