# fish completion for chantab-inspect, installed as
# /usr/share/fish/vendor_completions.d/chantab-inspect.fish.

set -l commands check diff dump explain export format import lsp plot
complete -c chantab-inspect -f
complete -c chantab-inspect -n "not __fish_seen_subcommand_from $commands" -a check -d 'report every problem of description files'
complete -c chantab-inspect -n "not __fish_seen_subcommand_from $commands" -a diff -d 'compare two tables or descriptions'
complete -c chantab-inspect -n "not __fish_seen_subcommand_from $commands" -a dump -d 'print a table as a description file'
complete -c chantab-inspect -n "not __fish_seen_subcommand_from $commands" -a explain -d 'explain each line of a description'
complete -c chantab-inspect -n "not __fish_seen_subcommand_from $commands" -a export -d 'write a table as a DVB scan table'
complete -c chantab-inspect -n "not __fish_seen_subcommand_from $commands" -a format -d 'give description files one layout'
complete -c chantab-inspect -n "not __fish_seen_subcommand_from $commands" -a import -d 'turn DVB-C scan tables into a description file'
complete -c chantab-inspect -n "not __fish_seen_subcommand_from $commands" -a lsp -d 'serve the Language Server Protocol to an editor'
complete -c chantab-inspect -n "not __fish_seen_subcommand_from $commands" -a plot -d 'draw the frequency plan of a table as SVG'
complete -c chantab-inspect -n "not __fish_seen_subcommand_from $commands" -l version -d 'show the version'
complete -c chantab-inspect -s h -l help -d 'show the help'

# Files for every command that reads them.
complete -c chantab-inspect -n "__fish_seen_subcommand_from check diff dump explain export format import plot" -F
complete -c chantab-inspect -n "__fish_seen_subcommand_from check" -l werror -d 'count warnings as errors'
complete -c chantab-inspect -n "__fish_seen_subcommand_from check" -l summary -d 'what each line-up holds'
complete -c chantab-inspect -n "__fish_seen_subcommand_from check" -l plan -x -a 'de eu us' -d 'the channel plan'
complete -c chantab-inspect -n "__fish_seen_subcommand_from check explain" -l color -x -a 'auto always never' -d 'colour the kinds of text'
complete -c chantab-inspect -n "__fish_seen_subcommand_from diff" -l json -d 'print the differences as JSON'
complete -c chantab-inspect -n "__fish_seen_subcommand_from diff" -l channels -d 'compare channel by channel'
complete -c chantab-inspect -n "__fish_seen_subcommand_from dump" -l listing -d 'print the listing line of each record'
complete -c chantab-inspect -n "__fish_seen_subcommand_from dump" -l json -d 'print the name and the records as JSON'
complete -c chantab-inspect -n "__fish_seen_subcommand_from export" -l format -x -a 'dvbv5 channel' -d 'the scan table format'
complete -c chantab-inspect -n "__fish_seen_subcommand_from format" -l check -d 'name the files that would change'
complete -c chantab-inspect -n "__fish_seen_subcommand_from format" -s i -l in-place -d 'rewrite the files that change'
complete -c chantab-inspect -n "__fish_seen_subcommand_from import" -l name -x -d 'the table name'
complete -c chantab-inspect -n "__fish_seen_subcommand_from import" -l into -r -d 'merge into the description LINEUP'
complete -c chantab-inspect -n "__fish_seen_subcommand_from import" -s i -l in-place -d 'write the merge into LINEUP'
complete -c chantab-inspect -n "__fish_seen_subcommand_from import" -l drop-missing -d 'remove the channels no scan has'
complete -c chantab-inspect -n "__fish_seen_subcommand_from lsp" -l stdio -d 'standard input and output, the only transport'
complete -c chantab-inspect -n "__fish_seen_subcommand_from plot" -s o -l output -r -d 'write the picture to FILE'
