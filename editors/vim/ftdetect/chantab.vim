" chantab channel line-up descriptions: files ending in .chantab, and the
" lineup*.txt files that chantab's own examples use ("set", not "setfiletype":
" *.txt is text to Vim's own rules). Add your own pattern with an autocommand
" that runs 'set filetype=chantab'.
autocmd BufRead,BufNewFile *.chantab,lineup*.txt set filetype=chantab
