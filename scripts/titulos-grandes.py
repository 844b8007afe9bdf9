#!/usr/bin/env python3
# A titles CSV of N rows for the benchmarks: the demo titles over and over, each with its own
# numbers (document, our number, title key in the control number), record numbers and counts.
#   titulos-grandes.py ORIGEM.csv DESTINO.csv N
import csv
import sys

origem, destino, total = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(origem, newline='', encoding='utf-8') as f:
    linhas = list(csv.reader(f))
cab, modelos = linhas[0], linhas[1:]
col = {n: i for i, n in enumerate(cab)}
with open(destino, 'w', newline='', encoding='utf-8') as f:
    w = csv.writer(f, lineterminator='\r\n')
    w.writerow(cab)
    for i in range(total):
        r = list(modelos[i % len(modelos)])
        n = str(i + 1)
        seu = r[col['SEU_NUMERO']]
        r[col['SEU_NUMERO']] = seu[:len(seu) - len(n)] + n if len(seu) > len(n) else n
        nosso = r[col['NOSSO_NUMERO']]
        if len(nosso) == 12:
            r[col['NOSSO_NUMERO']] = nosso[:5] + n.zfill(7)[-7:]
        r[col['NUMERO_TITULO']] = n.zfill(7)[-7:] + '-01'
        # Header, titles, trailer: past 999999 records the count no longer fits its field and
        # the check after writing refuses the file, once all the work is done.
        r[col['TOTAL_LINHAS']] = str(min(total + 2, 999999)).zfill(6)
        r[col['SEQUENCIAL_LINHA']] = str(i % 999999 + 2).zfill(6)[-6:]
        w.writerow(r)
