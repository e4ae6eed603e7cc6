# fish completion for chantab, installed as
# /usr/share/fish/vendor_completions.d/chantab.fish. chantab takes a
# description file and, to list the records, any second word.

complete -c chantab -n "test (count (commandline -opc)) -eq 1" -F
complete -c chantab -n "test (count (commandline -opc)) -eq 2" -f -a list -d 'list the records'
complete -c chantab -n "test (count (commandline -opc)) -ge 3" -f
